#!/usr/bin/env bash
# Making an archive of a base with 1,000,000 orders, beside copying the same files with cp, in
# the same run. Each is run three times into a fresh folder, the best time kept:
#   - the program's copy (archives_bench archive) against cp of the data folder's *.dbf;
#   - the durable copy (every file on the disk, as when the orders are then emptied) against
#     cp followed by sync of the copies.
# Usage: bench/run_archives_bench.sh [build-folder] [work-folder] [orders]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
work=${2:-$build/bench-archives}
orders=${3:-1000000}
bench="$build/bench/archives_bench"
[ -x "$bench" ] || { echo "no $bench: build the native tree first"; exit 1; }
data="$work/DATA"
if [ ! -f "$data/.orders-$orders" ]; then
  rm -rf "$data"; mkdir -p "$data"
  echo "generating a base with $orders orders in $data"
  "$bench" generate "$data" "$orders"
  touch "$data/.orders-$orders"
fi
size=$(du -cb "$data"/*.dbf | tail -1 | cut -f1)
best() { sort -n | head -1; }
ours=(); cps=(); ours_d=(); cps_d=()
for i in 1 2 3; do
  rm -rf "$data/run"
  ours+=("$("$bench" archive "$data" "$data/run")")
  rm -rf "$data/run"; mkdir "$data/run"
  t0=$(date +%s.%N); cp "$data"/*.dbf "$data/run/"; t1=$(date +%s.%N)
  cps+=("$(echo "$t1 - $t0" | bc -l)")
  rm -rf "$data/run"
  ours_d+=("$("$bench" archive "$data" "$data/run" durable)")
  rm -rf "$data/run"; mkdir "$data/run"
  t0=$(date +%s.%N); cp "$data"/*.dbf "$data/run/"; sync "$data/run"/*.dbf; t1=$(date +%s.%N)
  cps_d+=("$(echo "$t1 - $t0" | bc -l)")
done
rm -rf "$data/run"
o=$(printf '%s\n' "${ours[@]}" | best); c=$(printf '%s\n' "${cps[@]}" | best)
od=$(printf '%s\n' "${ours_d[@]}" | best); cd_=$(printf '%s\n' "${cps_d[@]}" | best)
printf 'base of %s orders, %.0f MB of tables\n' "$orders" "$(echo "$size / 1000000" | bc -l)"
printf '  archive %.3f s, cp %.3f s: %.2f x the copy\n' "$o" "$c" "$(echo "$o / $c" | bc -l)"
printf '  durable archive %.3f s, cp + sync %.3f s: %.2f x\n' "$od" "$cd_" "$(echo "$od / $cd_" | bc -l)"
