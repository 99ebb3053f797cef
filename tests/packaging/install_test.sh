#!/usr/bin/env bash
# The install as a user makes it: cmake --install into a scratch prefix, the
# installed command started from a folder outside the build, and the
# uninstall, which leaves nothing behind but the profile the program saved.
source "$(dirname "$0")/lib.sh"

prefix=$work/prefix
install_into "$prefix"
expect_same "the installed files" "$(installed_layout)" "$(listing "$prefix")"

# Found through the run path alone, never through the build tree.
for f in HKL hklhook.so; do
    expect_same "the run path of $f" '$ORIGIN' \
        "$(readelf -d "$prefix/lib/hkl/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
done
if readelf -d "$prefix/lib/hkl/libpm.so" | grep 'R.*PATH' >/dev/null; then
    fail "libpm.so carries a run path: $(readelf -d "$prefix/lib/hkl/libpm.so" | grep 'R.*PATH')"
fi
# (The debugging information names the sources; the text files may not.)
if grep -rIlF "$build" "$prefix"; then
    fail "installed text files name the build folder"
fi
cmp -s "$prefix/lib/hkl/HKL.DOC" "$source_dir/app/shell/HKL.DOC" || fail "HKL.DOC is not the manual"

# The command starts headless from elsewhere, loads its hook module from its
# own folder, shows its window and ends normally when it is closed.
printf '%s\n' 'expect window "Quintelbarrow" active' 'end close' 'expect exit 0' >"$work/start.hks"
run_headless "$work/start.hks" "$prefix/bin/hkl"
[ "$status" -eq 0 ] || fail "the installed hkl ended with $status: $(cat "$work/run.out")"
[ -s "$work/config/windowpos" ] || fail "hkl stored no window position in its configuration folder"

# Without the module beside it the same program says so and ends with 1: the
# run above found it in the program's folder.
cp -a "$prefix/lib/hkl" "$work/bare"
rm "$work/bare/hklhook.so"
cat >"$work/bare.hks" <<'SCRIPT'
expect message "Fatal Error!" "Cannot find HKLHOOK.DLL, please check DLL file and LIBPATH - exiting..."
answer "Ok"
end wait
expect exit 1
SCRIPT
run_headless "$work/bare.hks" "$work/bare/HKL"
[ "$status" -eq 1 ] || fail "without hklhook.so hkl ended with $status: $(cat "$work/run.out")"

# A session with a script from outside the build tree: the manual viewer
# shows the installed HKL.DOC, and the entry defined in the dialog is saved
# as HKL.DAT in the program's own folder.
manual=$prefix/lib/hkl/HKL.DOC
shown=$(manual_view "$manual" | script_string -)
printf '%s\r\n' "HKL BEGIN PROFILE" "Filename: /usr/bin/xclock" "Directory: NULL" "Parameters: -digital" \
    "Switch_List_Text: xclock" "List_Box_Text: Clock" "Switch_List_Length: 6" "Session_Type: 3" "Hot_Key: C" \
    "HKL END PROFILE" >"$work/expected.dat"
cat >"$work/session.hks" <<SCRIPT
expect window "Quintelbarrow" active
expect rows "Quintelbarrow"
choose "Help/User's Manual..."
expect window "Quintelbarrow - Help" active
expect text 601 $shown in "Quintelbarrow - Help"
click control 1 in "Quintelbarrow - Help"
expect window "Quintelbarrow - Help" gone
$(define_clock_entry)
expect rows "Quintelbarrow" "Clock"
expect file "HKL.DAT" $(script_string "$work/expected.dat")
end close
expect exit 0
SCRIPT
run_headless "$work/session.hks" "$prefix/bin/hkl"
[ "$status" -eq 0 ] || fail "the scripted session ended with $status: $(cat "$work/run.out")"
cmp -s "$prefix/lib/hkl/HKL.DAT" "$work/expected.dat" || fail "HKL.DAT beside the installed program is not the entry"
[ ! -e "$work/elsewhere/HKL.DAT" ] || fail "the profile was written into the current folder"

# The next start reads it back.
printf 'expect rows "Quintelbarrow" "Clock"\n' >"$work/again.hks"
run_headless "$work/again.hks" "$prefix/bin/hkl"
[ "$status" -eq 0 ] || fail "the second start did not find the entry: $(cat "$work/run.out")"

# The uninstall removes all it wrote and keeps the profile, saying so.
uninstall
expect_same "what the uninstall left" "lib/hkl/HKL.DAT" "$(listing "$prefix")"
grep -q "Keeping: $prefix/lib/hkl " "$work/uninstall.log" || fail "the uninstall did not name the folder it kept"

# Once the profile is gone too, installing and uninstalling again leaves
# nothing, the folders the first install made included.
rm "$prefix/lib/hkl/HKL.DAT"
install_into "$prefix"
uninstall
[ ! -e "$prefix" ] || fail "the uninstall left behind: $(listing "$prefix"; find "$prefix")"
# A staged install (as CPack makes one) and a real one each keep their own
# record of the folders they made: the uninstall of the real one leaves alone
# an empty folder that only the staged one made, which may be another
# package's.
stage=$work/stage
real=$work/real
DESTDIR=$stage install_into /usr
mkdir -p "$real/usr/share/icons/hicolor/32x32/apps"
DESTDIR=$real install_into /opt/hkl
DESTDIR=$real uninstall
[ -d "$real/usr/share/icons/hicolor/32x32/apps" ] ||
    fail "the uninstall removed a folder that this install did not make: $(cat "$work/uninstall.log")"
[ ! -e "$real/opt" ] || fail "the uninstall under DESTDIR left behind: $(find "$real/opt")"
echo "install: laid out, run from $prefix/bin/hkl with its manual and profile, uninstalled"
