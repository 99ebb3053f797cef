#!/usr/bin/env bash
# A system-wide install whose folder the user cannot write: the program runs
# all the same, and each save reports "Profile NOT Saved!" and writes nothing.
# Root writes every folder, so as root the program runs as the user nobody.
source "$(dirname "$0")/lib.sh"

prefix=$work/prefix
install_into "$prefix"
chmod -R a-w "$prefix"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv (util-linux) is needed to run as another user"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod a+rx "$work"
    mkdir -p "$work/config" "$work/elsewhere" "$work/home"
    chmod a+rwx "$work/config" "$work/elsewhere" "$work/home"
fi

cat >"$work/readonly.hks" <<SCRIPT
$(define_clock_entry)
expect message "Quintelbarrow - ERROR" "Profile NOT Saved!"
answer "Ok"
expect rows "Quintelbarrow" "Clock"
choose "File/Save"
expect message "Quintelbarrow - ERROR" "Profile NOT Saved!"
answer "Ok"
expect file "HKL.DAT" missing
end close
expect exit 0
SCRIPT
chmod a+r "$work/readonly.hks"
HOME=$work/home run_headless "$work/readonly.hks" "${as_user[@]}" "$prefix/bin/hkl"
[ "$status" -eq 0 ] || fail "the session in a read-only install ended with $status: $(cat "$work/run.out")"
expect_same "the files of the read-only install" "$(installed_layout)" "$(listing "$prefix")"
echo "read-only install: runs, reports each failed save, writes nothing"
