#!/usr/bin/env bash
# Every environment variable of the platform is in the manual page and in the
# README: the PMLINUX_ names that the platform's sources read.
source "$(dirname "$0")/lib.sh"

read_names=$(
    {
        grep -rhoE 'configVariable\("[A-Z0-9_]+"\)' "$source_dir/platform/src" | sed -E 's/.*\("([A-Z0-9_]+)"\)/PMLINUX_\1/'
        grep -rhoE 'getenv\("PMLINUX_[A-Z0-9_]+"\)' "$source_dir/platform/src" | sed -E 's/.*\("([A-Z0-9_]+)"\)/\1/'
        grep -rhoE '"PMLINUX_[A-Z0-9_]+"' "$source_dir/platform/src" | tr -d '"'
    } | LC_ALL=C sort -u
)
[ -n "$read_names" ] || fail "found no PMLINUX_ variable in the platform's sources"
for name in $read_names LIBPATH DISPLAY; do
    grep -q "^\.B $name\$\|^\.BR $name " "$source_dir/packaging/hkl.1" ||
        fail "the manual page does not describe $name"
    grep -q "\`$name\`" "$source_dir/README.md" || fail "the README does not describe $name"
done
echo "documented:" $read_names LIBPATH DISPLAY
