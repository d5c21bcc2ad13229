#!/usr/bin/env bash
# Builds the program, lays out its folder (the .exe and "DATA" with the sample tables) and starts
# it under Wine. The program folder is build/program; its DATA is written once and kept across runs,
# so what is typed into the program stays (delete build/program/DATA for fresh sample data).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/native" -j"$jobs" --target mkdata
cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" >/dev/null
cmake --build "$root/build/windows" -j"$jobs" --target korvell

program="$root/build/program"
mkdir -p "$program"
cp -f "$(find "$root/build/windows" -name korvell.exe -type f | head -n 1)" "$program/korvell.exe"
# resources/program holds what stands beside the program file (the payment-order template
# "BlankPay.rtf"); nothing is copied while it is absent.
for f in "$root"/resources/program/*; do [ -e "$f" ] && cp -f "$f" "$program/"; done
if [ ! -d "$program/DATA" ]; then
  mkdir -p "$program/DATA"
  "$root/build/native/tools/mkdata" "$program/DATA"
fi

. "$root/scripts/wine-env.sh" "$root/build/windows"
if [ -n "${KORVELL_OWN_XVFB:-}" ]; then
  echo "No display: the program runs on the private Xvfb display $DISPLAY."
fi
cd "$program"
rc=0
"$KORVELL_WINE" "$program/korvell.exe" || rc=$?
korvell_wine_end always
exit $rc
