#!/usr/bin/env bash
# Opening the payment-order window under Wine (build/windows/tests/wine/order_bench.exe) over order
# tables of 6 and 25,000 orders, beside a plain window with as many bare controls of the same
# kinds, in one run.
# Usage: bench/run_order_bench.sh [runs]     (default 9; each figure is the median)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build/windows/tests/wine/order_bench.exe"
[ -x "$exe" ] || { echo "no $exe: build it first"; exit 1; }
"$root/scripts/wine-run.sh" "$exe" "${1:-9}" | tr -d '\r'
