#!/usr/bin/env bash
# The Debian package as CPack builds it: its files and nothing else under
# /usr, its control fields, a dependency on the package of every library its
# binaries load, and the program in it running from a scratch root.
source "$(dirname "$0")/lib.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/hkl_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single hkl_*.deb: $(ls "$work/out")"
deb=${debs[0]}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
expect_same "the package's file name" "hkl_${version}_${arch}.deb" "$(basename "$deb")"

# The files, as dpkg would unpack them.
listed=$(dpkg-deb --contents "$deb")
contents=$(awk '$1 !~ /^d/ { $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' <<<"$listed" |
    sed 's|^\./||' | LC_ALL=C sort)
expect_same "the package's files" "$(installed_layout | sed 's|^|usr/|' | LC_ALL=C sort)" "$contents"
grep -q '^-rwxr-xr-x .* \./usr/lib/hkl/HKL$' <<<"$listed" || fail "HKL is not executable: $listed"

field() { dpkg-deb --field "$deb" "$1"; }
expect_same "Package" hkl "$(field Package)"
expect_same "Version" "$version" "$(field Version)"
expect_same "Architecture" "$arch" "$(field Architecture)"
dpkg -I "$deb" >"$work/info.txt" || fail "dpkg -I cannot read the package"
grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postrm ' "$work/info.txt" ||
    fail "the package has no executable postrm to delete the profile on purge: $(cat "$work/info.txt")"
depends=$(field Depends)

depends_on() {
    # One alternative of a comma-separated item, version constraints aside.
    tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | grep -x "$1" >/dev/null
}
for fonts in xfonts-100dpi xfonts-base fonts-liberation; do
    depends_on "$fonts" || fail "Depends lacks the fonts $fonts: $depends"
done

# Every library that a binary of the package needs, but its own libpm.so,
# belongs to a package that Depends names.
root=$work/root
dpkg-deb -x "$deb" "$root"
needed=$(for f in "$root"/usr/lib/hkl/HKL "$root"/usr/lib/hkl/*.so; do
    readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
done | LC_ALL=C sort -u)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for soname in $needed; do
    [ "$soname" = libpm.so ] && continue
    # This architecture's copy, in its multiarch folder; awk reads to the end.
    path=$(ldconfig -p | awk -v n="$soname" -v dir="/$multiarch/" \
        '$1 == n && index($NF, dir) && !found { found = $NF } END { print found }')
    [ -n "$path" ] || fail "$soname, needed by the package, is not on this machine"
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
        dpkg -S "/usr$path" 2>/dev/null) || fail "no Debian package owns $path ($soname)"
    package=${owner%%:*}
    depends_on "$package" || fail "Depends lacks $package, which holds $soname: $depends"
done

for f in HKL hklhook.so; do
    runpath=$(readelf -d "$root/usr/lib/hkl/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    expect_same "the run path of $f" '$ORIGIN' "$runpath"
done
if readelf -d "$root/usr/lib/hkl/libpm.so" | grep RUNPATH >/dev/null; then
    fail "libpm.so carries a run path"
fi

# The stripped program of the package, unpacked into a scratch root, starts,
# finds its module and its manual there, and ends normally.
cat >"$work/start.hks" <<SCRIPT
expect window "Quintelbarrow" active
choose "Help/User's Manual..."
expect window "Quintelbarrow - Help" active
expect text 601 $(manual_view "$root/usr/lib/hkl/HKL.DOC" | script_string -) in "Quintelbarrow - Help"
click control 1 in "Quintelbarrow - Help"
end close
expect exit 0
SCRIPT
run_headless "$work/start.hks" "$root/usr/bin/hkl"
[ "$status" -eq 0 ] || fail "the package's hkl ended with $status: $(cat "$work/run.out")"

echo "package: $(basename "$deb"), Depends: $depends"
