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
if readelf -d "$prefix/lib/hkl/libpm.so" | grep -q 'R.*PATH'; then
    fail "libpm.so carries a run path: $(readelf -d "$prefix/lib/hkl/libpm.so" | grep 'R.*PATH')"
fi
# (The debugging information names the sources; the text files may not.)
if grep -rIlF "$build" "$prefix"; then
    fail "installed text files name the build folder"
fi
cmp -s "$prefix/lib/hkl/HKL.DOC" "$source_dir/app/shell/HKL.DOC" || fail "HKL.DOC is not the manual"

# The command starts headless from elsewhere, loads its hook module from its
# own folder and ends normally.
run_headless "" "$prefix/bin/hkl"
expect_same "the exit status of hkl" 0 "$status"
[ -s "$work/config/windowpos" ] || fail "hkl stored no window position in its configuration folder"

# Without the module beside it, the same program ends with 1: so the 0 above
# means the module was found.
cp -a "$prefix/lib/hkl" "$work/bare"
rm "$work/bare/hklhook.so"
run_headless "" "$work/bare/HKL"
expect_same "the exit status without hklhook.so" 1 "$status"

uninstall
[ ! -e "$prefix" ] || fail "the uninstall left behind: $(listing "$prefix")"
echo "install: laid out, started from $prefix/bin/hkl, uninstalled without a trace"
