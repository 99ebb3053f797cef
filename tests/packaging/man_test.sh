#!/usr/bin/env bash
# The manual page as installed: found by man for the prefix, rendered without
# a single warning, with the name line that whatis and apropos index.
source "$(dirname "$0")/lib.sh"

prefix=$work/prefix
install_into "$prefix"
page=$prefix/share/man/man1/hkl.1.gz

found=$(MANPATH=$prefix/share/man man -w hkl 2>&1) || fail "man -w hkl does not find the page: $found"
expect_same "the page man finds" "$page" "$found"

MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" >"$work/page.txt" 2>"$work/warnings.txt" ||
    fail "man cannot render the page: $(cat "$work/warnings.txt")"
[ ! -s "$work/warnings.txt" ] || fail "man warns about the page: $(cat "$work/warnings.txt")"

expect_same "the name line" "hkl - hot-key program launcher (Quintelbarrow)" \
    "$(lexgrog "$page" | sed 's/^[^"]*"\(.*\)"$/\1/')"
for section in NAME SYNOPSIS DESCRIPTION "HOT KEYS" ENTRIES FILES ENVIRONMENT "EXIT STATUS"; do
    grep -qx "$section" "$work/page.txt" || fail "the page has no section $section"
done
echo "manual page: found, rendered without warnings"
