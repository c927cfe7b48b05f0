#!/usr/bin/env bash
# The Debian package as a user gets it: its desktop entry and AppStream data
# validated, lintian without errors; then installed for real with apt-get,
# which resolves what the package declares, the installed program started
# under a virtual X server with a preset profile until its window shows,
# every library it loads owned by a package its declared dependencies bring,
# and removed again with apt-get, leaving none of its files and the
# machine's packages as they were.
#   tests/package/package_test.sh PACKAGE.deb
# Installing needs root (or sudo), as CI runs.
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/../.."
source scripts/install-missing.sh
install_missing lintian desktop-file-utils appstream xvfb x11-utils xdotool man-db python3 >/dev/null

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
scratch=$(mktemp -d)
failures=0
check() { # name command...
  local name=$1; shift
  if "$@"; then echo "package: $name: ok"; else echo "package: $name: FAILED"; failures=$((failures + 1)); fi
}
installed_packages() {
  dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' | awk '$4 == "installed" {print $1}' | sort
}

root=$scratch/root
dpkg-deb -x "$deb" "$root"
check "desktop entry" desktop-file-validate "$root"/usr/share/applications/*.desktop
check "AppStream data" appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

# Lintian must run and find no error: missing or crashing, it fails.
lintian_rc=0
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || lintian_rc=$?
  grep -v 'root privileges' "$scratch/lintian.log" || true
else
  echo "package: lintian is not installed" >&2
  lintian_rc=127
fi
check "lintian ran" test "$lintian_rc" -eq 0 -o "$lintian_rc" -eq 1
check "lintian, no error" test "$lintian_rc" -eq 0

# A real install. One already there would be replaced: that is refused.
if dpkg-query -W -f='${Status}' orvelplayer 2>/dev/null | grep -q 'install ok installed'; then
  echo "package: orvelplayer is installed on this machine; remove it to run the install test" >&2
  rm -rf "$scratch"
  exit 1
fi
installed_packages >"$scratch/before"
restore() {
  # Whatever happened, the machine's packages end as they were.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq orvelplayer >/dev/null 2>&1 || true
  installed_packages >"$scratch/after"
  local added
  added=$(comm -13 "$scratch/before" "$scratch/after" | tr '\n' ' ')
  if [ -n "${added// /}" ]; then
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $added >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap restore EXIT

install_rc=0
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
  >"$scratch/install.log" 2>&1 || install_rc=$?
[ "$install_rc" -eq 0 ] || cat "$scratch/install.log"
check "apt-get installs it, with what it declares" test "$install_rc" -eq 0
dpkg -L orvelplayer 2>/dev/null | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$scratch/files"
check "its files are installed" test -x /usr/bin/orvelplayer -a -s "$scratch/files"

# Around the window it speaks Japanese too: the menu's entry, the software
# centre's texts and the manual page, as installed. Japanese is told by its
# script (kana and kanji), so an English text copied under [ja] fails.
ja_texts() {
  python3 - /usr/share/applications/org.orvelplayer.OrvelPlayer.desktop \
    /usr/share/metainfo/org.orvelplayer.OrvelPlayer.metainfo.xml <<'PY'
import configparser, re, sys
import xml.etree.ElementTree as ET
japanese = re.compile("[\u3040-\u30ff\u4e00-\u9fff]")
faults = []
entry = configparser.ConfigParser(interpolation=None)
entry.optionxform = str
entry.read(sys.argv[1], encoding="utf-8")
desktop = entry["Desktop Entry"]
if desktop.get("Name[ja]") != "OrvelPlayer":
    faults.append("Name[ja] is not OrvelPlayer")
for key in ("GenericName[ja]", "Comment[ja]"):
    if not japanese.search(desktop.get(key, "")):
        faults.append(f"{key} is missing or not Japanese")
keywords = desktop.get("Keywords[ja]", "")
words = keywords.split(";")
if not keywords.endswith(";") or not any(japanese.search(w) for w in words) \
        or not set(desktop.get("Keywords", "").split(";")) <= set(words):
    faults.append(f"Keywords[ja] is not the Latin keywords and Japanese ones, ending in ';': {keywords!r}")
lang = "{http://www.w3.org/XML/1998/namespace}lang"
component = ET.parse(sys.argv[2]).getroot()
for path in ("summary", "description/p", "screenshots/screenshot/caption"):
    english = [e for e in component.findall(path) if lang not in e.attrib]
    ja = [e for e in component.findall(path) if e.get(lang) == "ja"]
    if not ja or len(ja) != len(english) or not all(japanese.search("".join(e.itertext())) for e in ja):
        faults.append(f"AppStream {path}: {len(english)} in English, {len(ja)} in Japanese")
for fault in faults:
    print(f"package: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
PY
}
check "the desktop entry and AppStream data carry Japanese texts" ja_texts
# man finds the Japanese page for a Japanese reader and renders it.
ja_page() {
  [ "$(man -L ja -w orvelplayer 2>/dev/null)" = /usr/share/man/ja/man1/orvelplayer.1.gz ] &&
    LC_ALL=C.UTF-8 MANWIDTH=80 man -L ja orvelplayer 2>/dev/null | grep -q '^名前'
}
check "the Japanese manual page is installed" ja_page

# Every library the installed program loads comes from a package that its
# declared dependencies bring.
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances orvelplayer 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u >"$scratch/closure"
undeclared=""
for lib in $(ldd /usr/bin/orvelplayer 2>/dev/null | awk '/=> \// {print $3}'); do
  owner=$(dpkg -S "$(realpath "$lib")" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
  [ -n "$owner" ] || owner=$(dpkg -S "$lib" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
  grep -qx "$owner" "$scratch/closure" || undeclared="$undeclared $lib($owner)"
done
[ -z "$undeclared" ] || echo "package: not brought by its dependencies:$undeclared" >&2
check "every library it loads is declared" test -z "$undeclared"

# The installed program starts with a preset profile and shows its window.
profile=$scratch/profile
mkdir -p "$profile/xdg/orvelplayer" "$profile/data"
touch "$profile/muse"
printf '[orvelplayer]\nDataDir=%s\n[Muse]\nMusePath=%s\n' "$profile/data" "$profile/muse" \
  >"$profile/xdg/orvelplayer/orvelplayer.ini"
cat >"$scratch/start.sh" <<'EOF'
/usr/bin/orvelplayer >"$1/run.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"OrvelPlayer"' && { echo shown >"$1/window"; break; }
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
EOF
XDG_DATA_HOME=$profile/xdg HOME=$profile xvfb-run -a bash "$scratch/start.sh" "$scratch" || true
check "the installed program shows its window" test -f "$scratch/window" -a -d "$profile/data/lzh"
[ -f "$scratch/window" ] || cat "$scratch/run.log"

# The window speaks the desktop's language: started under a locale, the
# keys Alt+O, S open Option > Site ..., whose caption is read; so is a first
# start's folder dialog's. (Captions are what X tells of a window's texts.)
cat >"$scratch/speaks.sh" <<'EOF'
# speaks.sh SCRATCH CAPTIONS: writes the two captions into CAPTIONS
wait_for() { for _ in $(seq 100); do xdotool search --name "$1" 2>/dev/null | head -n 1 | grep . && return; sleep 0.1; done; }
/usr/bin/orvelplayer >>"$1/run.log" 2>&1 &
pid=$!
win=$(wait_for '^OrvelPlayer$')
if [ -n "$win" ]; then
  sleep 0.5
  xdotool windowfocus --sync "$win" key alt+o
  sleep 0.3
  xdotool key s
  site=$(wait_for ' - OrvelPlayer$')
  [ -z "$site" ] || xdotool getwindowname "$site" >>"$2"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
# A first start: no data directory stored.
XDG_DATA_HOME=$1/fresh /usr/bin/orvelplayer >>"$1/run.log" 2>&1 &
pid=$!
dialog=$(wait_for 'Muse')
[ -z "$dialog" ] || xdotool getwindowname "$dialog" >>"$2"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
EOF
speaks() { # LOCALE-SETTING... -- EXPECTED-CAPTION...
  local settings=() captions=$scratch/captions
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  rm -f "$captions"
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "${settings[@]}" XDG_DATA_HOME="$profile/xdg" HOME="$profile" \
    xvfb-run -a bash "$scratch/speaks.sh" "$scratch" "$captions" || true
  [ "$(cat "$captions" 2>/dev/null)" = "$(printf '%s\n' "$@")" ] || {
    echo "package: under ${settings[*]} the captions read: $(tr '\n' '|' <"$captions" 2>/dev/null)" >&2
    return 1
  }
}
check "under a Japanese locale the window speaks Japanese" \
  speaks LANG=ja_JP.UTF-8 -- "サイト - OrvelPlayer" "Muse のデータフォルダーを選択"
check "under the C locale it speaks English" \
  speaks LANG=C -- "Site - OrvelPlayer" "Select Muse Data Directory"

# Removed, it leaves none of its files.
remove_rc=0
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvelplayer >/dev/null 2>&1 || remove_rc=$?
left=$(while read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$scratch/files")
[ -z "$left" ] || echo "package: left after removal: $left" >&2
check "apt-get removes every file it installed" test "$remove_rc" -eq 0 -a -z "$left"
exit $((failures > 0))
