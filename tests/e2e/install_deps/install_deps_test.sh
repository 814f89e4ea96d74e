#!/usr/bin/env bash
# scripts/install-deps on a machine where another package manager holds the package lock, as on a
# new machine running its first updates: it waits for the lock and goes on once it is free, where
# it used to fail at once. apt-get runs for real, in a private root (APT_CONFIG) with a private
# package database (DPKG_ADMINDIR) that lacks every package, so nothing of the machine changes.
#   install_deps_test.sh SCRIPT SCRATCH
set -euo pipefail

script=${1:?the install-deps script}
scratch=${2:?a scratch folder}
# Without root the script would ask sudo for the machine's real apt.
[[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root"; exit 77; }

root=$scratch/root
rm -rf "$scratch"
mkdir -p "$root"/etc/apt/{apt.conf.d,preferences.d,sources.list.d} "$root"/var/lib/apt/lists/partial \
    "$root"/var/cache/apt/archives/partial "$root"/var/lib/dpkg/{info,updates} "$root"/var/log/apt
touch "$root/var/lib/dpkg/status" "$root/etc/apt/sources.list"
cat >"$scratch/apt.conf" <<CONF
Dir "$root/";
Dir::State::status "$root/var/lib/dpkg/status";
CONF
export APT_CONFIG=$scratch/apt.conf DPKG_ADMINDIR=$root/var/lib/dpkg INSTALL_DEPS_LOCK_WAIT=60

# The other package manager: holds dpkg's frontend lock (an fcntl lock, as dpkg and apt take it)
# for a few seconds. struct flock on 64-bit Linux: type, whence, start, length, pid.
lock=$root/var/lib/dpkg/lock-frontend
perl -MFcntl -e '
    open(my $fh, ">", $ARGV[0]) or die "open: $!";
    fcntl($fh, F_SETLK, pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0)) or die "lock: $!";
    open(my $said, ">", $ARGV[1]) or die; close($said);
    sleep 4;' "$lock" "$scratch/locked" &
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -f $scratch/locked ]] && break
    sleep 0.1
done
[[ -f $scratch/locked ]] || { echo "FAIL: the lock holder did not start"; exit 1; }

status=0
output=$("$script" 2>&1) || status=$?
echo "$output"
echo "install-deps exited with $status"
fail() { echo "FAIL: $*"; exit 1; }
[[ $output != *"Unable to acquire the dpkg frontend lock"* ]] || fail "gave up while the lock was held"
[[ $output == *"Waiting for cache lock"* ]] || fail "did not say that it waits for the lock"
# Past the lock, apt looks for the packages, which the private root does not have.
[[ $output == *"Unable to locate package"* ]] || fail "did not go on once the lock was free"
echo "PASS"
