#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a scratch root, its
# desktop entry and AppStream data validated, lintian without errors, and
# the unpacked program started once with a preset profile.
#   tests/package/package_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/../.."
source scripts/install-missing.sh
install_missing lintian desktop-file-utils appstream >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
failures=0
check() { # name command...
  local name=$1; shift
  if "$@"; then echo "package: $name: ok"; else echo "package: $name: FAILED"; failures=$((failures + 1)); fi
}

check "desktop entry" desktop-file-validate "$root"/usr/share/applications/*.desktop
check "AppStream data" appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
lintian_out=$(lintian "$deb" 2>&1 | grep -v 'root privileges' || true)
[ -z "$lintian_out" ] || echo "$lintian_out"
check "lintian, no error" test -z "$(grep '^E:' <<<"$lintian_out" || true)"

# A profile that needs no dialog: a data folder and a Muse.
profile=$scratch/profile
mkdir -p "$profile/xdg/orvelplayer" "$profile/data"
touch "$profile/muse"
printf '[orvelplayer]\nDataDir=%s\n[Muse]\nMusePath=%s\n' "$profile/data" "$profile/muse" \
  >"$profile/xdg/orvelplayer/orvelplayer.ini"
rc=0
XDG_DATA_HOME=$profile/xdg QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/orvelplayer" \
  >"$scratch/run.log" 2>&1 || rc=$?
# Still running after 5 s (killed by timeout), having set up its folders.
check "the unpacked program starts" test "$rc" -eq 124 -a -d "$profile/data/lzh" -a -d "$profile/data/mus"
[ "$rc" -eq 124 ] || cat "$scratch/run.log"
exit $((failures > 0))
