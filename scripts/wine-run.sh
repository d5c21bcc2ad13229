#!/usr/bin/env bash
# Runs a Windows program of the build under the build's Wine prefix: wine-run.sh <exe> [args...]
# The build folder is the one that holds the exe's CMakeCache.txt (searched upwards), or $KORVELL_WIN_BUILD.
set -u
exe=$(readlink -f "$1"); shift
build=${KORVELL_WIN_BUILD:-}
if [ -z "$build" ]; then
  d=$(dirname "$exe")
  while [ "$d" != "/" ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  build=$d
fi
. "$(dirname "$(readlink -f "$0")")/wine-env.sh" "$build"
cd "$(dirname "$exe")"
"$KORVELL_WINE" "$exe" "$@"
rc=$?
korvell_wine_end
exit $rc
