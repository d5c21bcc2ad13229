#!/usr/bin/env bash
# Runs the volume and drive tests (drive_tests.exe) with drives set up in the build's Wine prefix,
# then takes them away again:
#   P: a fixed disk whose serial number and label the test knows, Q: a CD-ROM, R: a network
#   drive, each a folder of the build; W: not mapped.
# Wine's mount manager reads the drive configuration when it starts, so the Wine server is
# restarted before the test and after it.   drives.sh <drive_tests.exe>
set -u
exe=$(readlink -f "$1")
build=${KORVELL_WIN_BUILD:-}
if [ -z "$build" ]; then
  d=$(dirname "$exe")
  while [ "$d" != "/" ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  build=$d
fi
had_display=${DISPLAY:-}
. "$(dirname "$(readlink -f "$0")")/../../scripts/wine-env.sh" "$build"

drives="$build/test-drives"
rm -rf "$drives"
mkdir -p "$drives/fixed" "$drives/cdrom" "$drives/network"
printf '8BADF00D\n' > "$drives/fixed/.windows-serial"
printf 'KORVELLTEST\n' > "$drives/fixed/.windows-label"
set_drive() {  # letter folder type
  ln -sfn "$2" "$WINEPREFIX/dosdevices/$1:"
  "$KORVELL_WINE" reg add 'HKLM\Software\Wine\Drives' /v "$1:" /t REG_SZ /d "$3" /f >/dev/null 2>&1
}
clear_drive() {
  rm -f "$WINEPREFIX/dosdevices/$1:" "$WINEPREFIX/dosdevices/$1::"
  "$KORVELL_WINE" reg delete 'HKLM\Software\Wine\Drives' /v "$1:" /f >/dev/null 2>&1
}
clear_drive w
set_drive p "$drives/fixed" hd
set_drive q "$drives/cdrom" cdrom
set_drive r "$drives/network" network
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
# Wine's services start again here, away from the test's output (a service that kept the test
# runner's pipe open would keep it waiting).
"$KORVELL_WINE" wineboot </dev/null >/dev/null 2>&1

(cd "$(dirname "$exe")" && "$KORVELL_WINE" "$exe" "${@:2}")
rc=$?

for l in p q r; do clear_drive "$l"; done
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
rm -rf "$drives"
if [ -z "$had_display" ] && [ -f "$build/xvfb.pid" ]; then
  kill "$(cat "$build/xvfb.pid")" 2>/dev/null
  rm -f "$build/xvfb.pid"
else
  # The test command keeps one Wine server for all its tests, with its services started apart.
  wineserver -p </dev/null >/dev/null 2>&1
  "$KORVELL_WINE" wineboot </dev/null >/dev/null 2>&1
fi
exit $rc
