#!/usr/bin/env bash
# The register's browse under Wine (build/windows/tests/wine/browse_bench.exe) beside the table
# engine's native temporary order of the same keys (build/native/bench/dbf_bench sort), in one run.
# The sample tables of 6, 10,000, 100,000 and 1,000,000 orders are made once by the sample-data
# tool into the data folder; the benchmark saves and deletes orders, so it runs on fresh copies.
# Usage: bench/run_browse_bench.sh [data-folder]     (default build/native/browse-bench-data)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-$root/build/native/browse-bench-data}
mkdata="$root/build/native/tools/mkdata"
dbf_bench="$root/build/native/bench/dbf_bench"
exe="$root/build/windows/tests/wine/browse_bench.exe"
for f in "$mkdata" "$dbf_bench" "$exe"; do [ -x "$f" ] || { echo "no $f: build it first"; exit 1; }; done
sizes=(6 10000 100000 1000000)
for n in "${sizes[@]}"; do
  if [ ! -f "$data/made/$n/regpay.dbf" ]; then
    echo "making the sample tables of $n orders"
    mkdir -p "$data/made/$n"
    "$mkdata" "$data/made/$n" 1 "$n" >/dev/null
  fi
done
rm -rf "$data/work"
mkdir -p "$data/work"
for n in "${sizes[@]}"; do cp -r "$data/made/$n" "$data/work/$n"; done

echo "=== under Wine (median milliseconds, each until the list view has painted)"
out=$("$root/scripts/wine-run.sh" "$exe" "Z:$(echo "$data/work" | tr / '\\')" | tr -d '\r')
echo "$out"

echo
echo "=== the engine's native temporary order of the same keys, beside the header click under Wine"
n=1000000
for field in N_POR NAZNACH_; do
  native=$("$dbf_bench" sort "$data/made/$n/regpay.dbf" "$field" 5)
  click=$(echo "$out" | awk -v n="$n" -v f="$field" '
    $2 == "orders" { size = $1 }
    size == n && $1 == "sort" && $3 == f { print $(NF - 1) }')
  awk -v f="$field" -v a="$native" -v b="$click" -v n="$n" 'BEGIN {
    printf "%d orders, %-9s native order %8.2f ms, header click under Wine %8.2f ms: %.2f times\n", n, f, a, b, b / a }'
done
