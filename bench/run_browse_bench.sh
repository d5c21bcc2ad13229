#!/usr/bin/env bash
# The register's browse under Wine (build/windows/tests/wine/browse_bench.exe) beside a bare
# owner-data list view with the browse's columns and texts (its keys and a click on a row, alone and
# with the highlighted row cleared first), and its header click beside the table engine's native temporary order of the same keys
# (build/native/bench/dbf_bench sort), in one run.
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
echo "=== the header click under Wine beside the engine's native temporary order of the same keys"
echo "    (1,000,000 orders; three rounds, each the median of 3 native orders and of 3 clicks, in turn)"
n=1000000
win_dir="Z:$(echo "$data/made/$n" | tr / '\\')"
for field in N_POR NAZNACH_; do
  natives=(); clicks=()
  for round in 1 2 3; do
    natives+=("$("$dbf_bench" sort "$data/made/$n/regpay.dbf" "$field" 3)")
    clicks+=("$("$root/scripts/wine-run.sh" "$exe" click "$win_dir" "$field" 3 | tr -d '\r' | tail -1)")
  done
  awk -v f="$field" -v a="${natives[*]}" -v b="${clicks[*]}" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= 3; i++) { r[i] = y[i] / x[i]; line = line sprintf("  %.0f/%.0f ms", y[i], x[i]) }
    # the median of the three ratios
    m = r[1]; if ((r[2] - r[1]) * (r[2] - r[3]) <= 0) m = r[2]; else if ((r[3] - r[1]) * (r[3] - r[2]) <= 0) m = r[3]
    printf "%-9s click/native:%s; median ratio %.2f\n", f, line, m }'
done
