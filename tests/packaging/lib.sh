# Helpers of the install tests (sourced). Each test gets a scratch folder,
# removed when it ends, and installs the build's component "hkl" there with
# the real cmake --install.
set -euo pipefail
# (With pipefail, a pipe into a reader that stops early, such as grep -q,
# fails when the writer is cut off: the readers here read to the end.)

build=${HKL_BUILD:?the build folder}
source_dir=${HKL_SOURCE:?the source folder}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
cleanup() {
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# cmake --install of the program's component into PREFIX (and DESTDIR when
# set); its manifest is the build's install_manifest_hkl.txt.
install_into() {
    cmake --install "$build" --prefix "$1" --component hkl >"$work/install.log" 2>&1 ||
        fail "cmake --install into $1 failed: $(cat "$work/install.log")"
}

uninstall() {
    cmake -DMANIFEST="$build/install_manifest_hkl.txt" -P "$source_dir/cmake/Uninstall.cmake" \
        >"$work/uninstall.log" 2>&1 || fail "the uninstall failed: $(cat "$work/uninstall.log")"
}

# Every file and link under a folder, relative to it, sorted; a link shows
# where it points.
listing() {
    (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort |
        while IFS= read -r f; do
            if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f"; fi
        done)
}

# Fails unless two texts are the same, showing the difference.
expect_same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
        fail "$what differs from what was expected (- expected, + seen)"
    fi
}

# The files that an install writes under its prefix, and nothing else.
installed_layout() {
    cat <<'LIST'
bin/hkl -> ../lib/hkl/HKL
lib/hkl/HKL
lib/hkl/HKL.DOC
lib/hkl/hklhook.so
lib/hkl/libpm.so
share/applications/hkl.desktop
share/gnome-shell/extensions/hkl-gnome43@pmlinux.org/extension.js
share/gnome-shell/extensions/hkl-gnome43@pmlinux.org/metadata.json
share/gnome-shell/extensions/hkl@pmlinux.org/extension.js
share/gnome-shell/extensions/hkl@pmlinux.org/metadata.json
share/icons/hicolor/128x128/apps/hkl.png
share/icons/hicolor/256x256/apps/hkl.png
share/icons/hicolor/32x32/apps/hkl.png
share/icons/hicolor/64x64/apps/hkl.png
share/man/man1/hkl.1.gz
LIST
}

# Runs a program headless with a script (or none, for an empty name), from a
# folder outside the build, with its own configuration folder and no help
# from LD_LIBRARY_PATH. Sets $status and leaves the output in $work/run.out.
run_headless() {
    local script=$1
    shift
    mkdir -p "$work/config" "$work/elsewhere"
    local with_script=()
    [ -z "$script" ] || with_script=(PMLINUX_SCRIPT="$script")
    status=0
    (cd "$work/elsewhere" &&
        env -u LD_LIBRARY_PATH -u LIBPATH -u DISPLAY -u PMLINUX_SCRIPT PMLINUX_PRESENTER=headless \
            "${with_script[@]}" PMLINUX_CONFIG_HOME="$work/config" "$@") >"$work/run.out" 2>&1 || status=$?
}

# A file's bytes (standard input's for -) as one string of the script
# language, with its escapes.
script_string() {
    python3 -c '
import sys
data = sys.stdin.buffer.read() if sys.argv[1] == "-" else open(sys.argv[1], "rb").read()
escapes = {92: "\\\\", 34: "\\\"", 10: "\\n", 13: "\\r", 9: "\\t"}
print("\"" + "".join(escapes.get(b, chr(b) if 32 <= b < 127 else "\\x%02X" % b) for b in data) + "\"")
' "$1"
}

# What the manual viewer shows of a text file: read as the program's file
# class reads it (CR before LF dropped, a final Ctrl-Z ignored, at most 255
# characters a read), each read followed by one line feed, until a read runs
# into the end of the file. Fails for a text longer than the viewer shows.
manual_view() {
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n")
if data.endswith(b"\x1a"):
    data = data[:-1]
text, pos, at_end = b"", 0, False
while not at_end:
    stop = data.find(b"\n", pos, pos + 255)
    if stop >= 0:
        piece, pos = data[pos:stop], stop + 1
    else:
        piece = data[pos:pos + 255]
        pos += len(piece)
        at_end = len(piece) < 255
    text += piece + b"\n"
if len(text) > 12000:
    sys.exit("the manual view is longer than the viewer shows whole")
sys.stdout.buffer.write(text)
' "$1"
}

# The entry "Clock" defined through the entry dialog, as a script does it.
define_clock_entry() {
    cat <<'SCRIPT'
choose "File/New Entry..."
expect window "Quintelbarrow - New Entry..." active
type "Clock"
click control 203
type "/usr/bin/xclock"
click control 205
type "-digital"
click control 206
type "xclock"
click control 207
type "6"
click control "Presentation Manager"
click control 222
type "C"
answer "Ok"
expect window "Quintelbarrow - New Entry..." gone
SCRIPT
}
