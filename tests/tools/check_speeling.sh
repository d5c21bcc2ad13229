#!/usr/bin/env bash
# The amount in words against the npm package number-to-words-ru over many sums.
#   check_speeling.sh <build-dir> [speeling_dump]
# Installs the package into <build-dir>/npm once; exits non-zero on any difference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build folder}" && pwd)
dump=${2:-$build/tests/speeling_dump}
prefix="$build/npm"
version=2.4.1
if ! node -e "process.exit(require('$prefix/node_modules/number-to-words-ru/package.json').version === '$version' ? 0 : 1)" 2>/dev/null; then
  mkdir -p "$prefix"
  npm install --prefix "$prefix" --no-audit --no-fund --silent --no-save "number-to-words-ru@$version" >/dev/null
fi
exec node "$here/check_speeling.cjs" "$prefix" "$dump"
