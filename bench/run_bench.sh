#!/usr/bin/env bash
# Benchmarks the table engine on order tables of 100,000 and 1,000,000 orders and puts the
# figures beside an independent reader and the floor of a copy, all in the same run:
#   - dbf_bench (Google Benchmark): open + pack, full pass, search for a late record, temporary order,
#     browse pages
#   - the same full pass with /usr/bin/python3 + dbfread and with shapelib's C reader
#     (bench/shapelib_pass, Debian's libshp-dev) over the same files, and the ratios
#   - the time to copy each file with cp (what a pack cannot beat)
#   - the peak memory of the benchmark process (/usr/bin/time -v)
# Usage: bench/run_bench.sh [build-folder] [data-folder]
# The tables are generated once into the data folder (default <build-folder>/bench-data).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
data=${2:-$build/bench-data}
bench="$build/bench/dbf_bench"
[ -x "$bench" ] || { echo "no $bench: build the native tree with libbenchmark-dev installed"; exit 1; }
sizes=(100000 1000000)
mkdir -p "$data"
for n in "${sizes[@]}"; do
  [ -f "$data/regpay$n.dbf" ] || { echo "generating $data/regpay$n.dbf"; "$bench" generate "$data" "$n"; }
done

json="$data/dbf_bench.json"
echo "=== engine (Google Benchmark)"
KORVELL_BENCH_DATA="$data" /usr/bin/time -v -o "$data/time.txt" \
  "$bench" --benchmark_out="$json" --benchmark_out_format=json
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$data/time.txt")

echo
shapelib="$build/bench/shapelib_pass"
echo "=== beside dbfread, shapelib and cp"
for n in "${sizes[@]}"; do
  f="$data/regpay$n.dbf"
  py=$(/usr/bin/python3 - "$f" <<'PY'
import sys, time
from dbfread import DBF
t = time.perf_counter()
n = 0
for record in DBF(sys.argv[1], encoding="cp1251"):
    n += 1
print("%.3f %d" % (time.perf_counter() - t, n))
PY
)
  py_s=${py% *}; py_n=${py#* }
  shp_s=nan
  if [ -x "$shapelib" ]; then shp=$("$shapelib" "$f"); shp_s=${shp%% *}; fi
  t0=$(date +%s.%N); cp "$f" "$data/copy.dbf"; sync "$data/copy.dbf"; t1=$(date +%s.%N); rm -f "$data/copy.dbf"
  /usr/bin/python3 - "$json" "$n" "$py_s" "$py_n" "$t0:$t1" "$(stat -c %s "$f")" "$shp_s" <<'PY'
import json, sys
runs = {b["run_name"].split("/iterations")[0].removesuffix("/real_time"): b for b in json.load(open(sys.argv[1]))["benchmarks"]}
n, py_s, py_n, size = sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[6])
shp_s = float(sys.argv[7])
t0, t1 = map(float, sys.argv[5].split(":"))
cp_s = t1 - t0
ms = lambda name: runs[name + "/" + n]["real_time"]
ours = ms("full_pass") / 1000
print(f"{n} orders ({size / 1e6:.0f} MB, {py_n} live records):")
print(f"  full pass: engine {ours:.3f} s, dbfread {py_s:.3f} s, dbfread / engine = {py_s / ours:.1f}")
if shp_s == shp_s:  # not nan: shapelib_pass was built
    print(f"  full pass: shapelib (DBFReadStringAttribute on every field) {shp_s:.3f} s, shapelib / engine = {shp_s / ours:.1f}")
print(f"  full pass through rt::Value (text copied) {ms('full_pass_values') / 1000:.3f} s")
print(f"  open + pack {ms('open_pack') / 1000:.3f} s, cp + sync of the file {cp_s:.3f} s")
print(f"  search of a late record {ms('locate_late') / 1000:.3f} s, temporary order on NAZNACH_ {ms('temporary_order') / 1000:.3f} s")
print(f"  a browse page of 30 rows in a temporary order {ms('browse_page_of_30'):.0f} us")
PY
done
echo "peak memory of the benchmark process: $((peak_kb / 1024)) MB"
