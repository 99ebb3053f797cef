#!/usr/bin/env bash
# The menu entry as installed: valid by freedesktop.org's desktop entry
# rules, its command the installed one, also under a prefix with blanks and
# shell characters, and the autostart copy where a session looks for it.
source "$(dirname "$0")/lib.sh"

check_desktop_file() {
    local file=$1 prefix=$2
    [ -f "$file" ] || fail "no desktop file at $file"
    local report
    report=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate refuses $file: $report"
    [ -z "$report" ] || fail "desktop-file-validate warns about $file: $report"
    # What a launcher runs: Exec's one argument, unquoted as the desktop entry
    # rules say (the file's escapes, then the argument's quoting).
    local exec
    exec=$(python3 - "$file" <<'PY'
import sys
for line in open(sys.argv[1], encoding='utf-8'):
    if line.startswith('Exec='):
        value = line[5:].rstrip('\n').replace('\\\\', '\\')
        if value.startswith('"'):
            assert value.endswith('"'), value
            inner, out, i = value[1:-1], '', 0
            while i < len(inner):
                if inner[i] == '\\':
                    i += 1
                out += inner[i]
                i += 1
            value = out
        print(value.replace('%%', '%'))
PY
)
    expect_same "the command of $file" "$prefix/bin/hkl" "$exec"
    # TryExec is a plain string: only the file's escapes apply.
    local try_exec
    try_exec=$(sed -n 's/^TryExec=//p' "$file" | sed 's/\\\\/\\/g')
    expect_same "TryExec of $file" "$prefix/bin/hkl" "$try_exec"
    [ -x "$exec" ] || fail "the command $exec of $file does not run"
    grep -qx 'Icon=hkl' "$file" || fail "$file does not name the icon hkl"
    # KWin's window list goes to the program its Exec names (a link KWin follows).
    grep -qx 'X-KDE-Wayland-Interfaces=org_kde_plasma_window_management' "$file" ||
        fail "$file does not ask KWin for its window list"
    # Launchers pass their startup id, which the program ends when it shows.
    grep -qx 'StartupNotify=true' "$file" || fail "$file does not ask for startup notification"
    [ -f "$prefix/share/icons/hicolor/32x32/apps/hkl.png" ] || fail "the icon hkl is not installed"
}

# A plain prefix, and one that needs quoting in Exec.
for prefix in "$work/plain" "$work/my programs/\$HOME \"x\" 100%"; do
    install_into "$prefix"
    check_desktop_file "$prefix/share/applications/hkl.desktop" "$prefix"
    uninstall
done

# The autostart copy (HKL_AUTOSTART): the machine's folder for a prefix
# outside the home, the user's own for one inside it. The install script is
# the build's own, run with the option switched on.
autostart_install() {
    local prefix=$1
    DESTDIR=${2:-} cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT=hkl -DHKL_AUTOSTART=ON \
        -P "$build/cmake_install.cmake" >"$work/install.log" 2>&1 ||
        fail "the install with HKL_AUTOSTART failed: $(cat "$work/install.log")"
}

root=$work/root
HOME=$work/home autostart_install /usr "$root"
# (/usr/bin/hkl is not this machine's, so the file is compared, not run.)
cmp -s "$root/etc/xdg/autostart/hkl.desktop" "$root/usr/share/applications/hkl.desktop" ||
    fail "the autostart file of a system install differs from the menu entry"
desktop-file-validate "$root/etc/xdg/autostart/hkl.desktop" || fail "the autostart file is not valid"
DESTDIR=$root uninstall
expect_same "what the uninstall left in DESTDIR" "" "$(cd "$root" && find . -mindepth 1)"

home=$work/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME= autostart_install "$home/.local"
check_desktop_file "$home/.config/autostart/hkl.desktop" "$home/.local"
uninstall
expect_same "what the uninstall left in the home" "" "$(listing "$home")"
HOME=$home XDG_CONFIG_HOME=$work/xdg autostart_install "$home/.local"
check_desktop_file "$work/xdg/autostart/hkl.desktop" "$home/.local"
uninstall
[ ! -e "$work/xdg" ] || fail "the uninstall left behind: $(listing "$work/xdg")"
echo "desktop file: valid, command and autostart in place"
