#!/usr/bin/env bash
# Builds the table reader's fuzz target with clang (libFuzzer, address and undefined-behaviour
# sanitizers) and runs it for a bounded time over the seed corpus.
#   fuzz/run_fuzz.sh [build-folder] [seconds]
# New inputs go to <build-folder>/corpus; crashes to <build-folder>/crash-*.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/fuzz}
seconds=${2:-60}
mkdir -p "$out/corpus"
out=$(cd "$out" && pwd)

sources=("$root"/src/rt/*.cpp "$root"/src/dbf/*.cpp "$root/fuzz/dbf_fuzz.cpp")
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root/src" "${sources[@]}" -o "$out/dbf_fuzz"

cd "$out"
# The target writes its table and temporary files into the temporary folder: a RAM disk when there
# is one keeps the runs from waiting on the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
  ./dbf_fuzz -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=1024 -timeout=20 \
  -print_final_stats=1 corpus "$root/fuzz/corpus"
