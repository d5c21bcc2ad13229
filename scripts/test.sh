#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: native (plain and with
# sanitizers), the fuzz targets for a bounded time, and the Windows build under Wine.
# Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
status=0
step() { printf '\n=== %s\n' "$*"; }
fail() { echo "FAILED: $*"; status=1; }

step "set-up"
"$root/scripts/setup.sh" || { echo "set-up failed"; exit 1; }

step "native build"
cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
  && cmake --build "$root/build/native" -j"$jobs" || { echo "native build failed"; exit 1; }

step "native tests"
(cd "$root/build/native" && ctest --output-on-failure -j"$jobs") || fail "native tests"

step "native tests with address and undefined-behaviour sanitizers"
cmake -S "$root" -B "$root/build/native-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVELL_SANITIZE=ON \
  >/dev/null && cmake --build "$root/build/native-asan" -j"$jobs" --target native_tests \
  && (cd "$root/build/native-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
      ./tests/native_tests --gtest_brief=1) || fail "sanitizer tests"

if [ -x "$root/fuzz/run_fuzz.sh" ]; then
  step "fuzzing the table reader, the template macros and the template check"
  "$root/fuzz/run_fuzz.sh" "$root/build/fuzz" "${KORVELL_FUZZ_SECONDS:-60}" || fail "fuzzing"
fi

step "Windows build, 32-bit: the program as shipped"
cmake -S "$root" -B "$root/build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" >/dev/null \
  && cmake --build "$root/build/win32" -j"$jobs" || { echo "32-bit Windows build failed"; exit 1; }

step "Windows build, 64-bit: the same sources, for the tests under Wine"
cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" >/dev/null \
  && cmake --build "$root/build/windows" -j"$jobs" || { echo "64-bit Windows build failed"; exit 1; }

step "tests under Wine"
. "$root/scripts/wine-env.sh" "$root/build/windows"
export KORVELL_WIN_BUILD="$root/build/windows"
wineserver -p
"$KORVELL_WINE" wineboot >/dev/null 2>&1
# Serially: the program's single-instance mutex is shared inside one prefix.
(cd "$root/build/windows" && ctest --output-on-failure --timeout 600) || fail "tests under Wine"
korvell_wine_end always

if [ $status -eq 0 ]; then step "all tests passed"; else step "SOME TESTS FAILED"; fi
exit $status
