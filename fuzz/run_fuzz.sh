#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) and runs
# each for its share of a bounded time over its seed corpus:
#   dbf_fuzz       the table reader: arbitrary bytes as a table file
#   macrortf_fuzz  the template macros of the RTF utilities
#   template_fuzz  the template check and filling
# The targets run over files kept in memory (fuzz/os_memory.cpp in place of the disk), so that
# writing a table or a temporary order for every input costs no disk access.
#   fuzz/run_fuzz.sh [build-folder] [seconds, shared by the targets]
# New inputs go to <build-folder>/corpus-<target>; crashes to <build-folder>/crash-*.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/fuzz}
seconds=${2:-60}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The program's texts are Windows-1251 (the other builds say so with -fexec-charset=CP1251, which
# clang does not take): the sources are compiled from a copy recoded to Windows-1251, so that their
# literals hold the same bytes as in the program. The tables are made in the sample data's layout
# (tools/sample_layout.h, included from the copy's root).
src="$out/src-cp1251"
rm -rf "$src"
mkdir -p "$src"
(cd "$root" && find src fuzz tools -name '*.cpp' -o -name '*.h') | while read -r f; do
  mkdir -p "$src/$(dirname "$f")"
  iconv -c -f UTF-8 -t CP1251 "$root/$f" > "$src/$f"
done
# As in the other builds, a warning stops the build.
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -Wall -Wextra -Werror -Wno-invalid-source-encoding
       -I"$src/src" -I"$src/fuzz" -I"$src")
rt=()
for f in "$src"/src/rt/*.cpp; do
  case "$f" in */os_posix.cpp|*/os_win32.cpp|*/sysbox_win32.cpp) ;; *) rt+=("$f") ;; esac
done
rt+=("$src/fuzz/os_memory.cpp")
dbf=("$src"/src/dbf/*.cpp)
documents=("$src"/src/documents/*.cpp "$src"/src/store/cyrillic.cpp)

build() {  # target sources...
  local target=$1; shift
  clang++ "${flags[@]}" "$@" -o "$out/$target" 2> "$out/$target.build.log" \
    || { cat "$out/$target.build.log"; return 1; }
}
# The three builds side by side; the runs one after the other.
build dbf_fuzz "${rt[@]}" "${dbf[@]}" "$src/fuzz/dbf_fuzz.cpp" & p1=$!
build macrortf_fuzz "${rt[@]}" "${dbf[@]}" "${documents[@]}" "$src/fuzz/macrortf_fuzz.cpp" & p2=$!
build template_fuzz "${rt[@]}" "${dbf[@]}" "${documents[@]}" "$src/fuzz/template_fuzz.cpp" & p3=$!
status=0
wait $p1 || status=1
wait $p2 || status=1
wait $p3 || status=1
[ $status -eq 0 ] || exit 1

share=$(( seconds / 3 > 0 ? seconds / 3 : 1 ))
cd "$out"
run() {  # target seeds max_len
  mkdir -p "$out/corpus-$1"
  echo "--- $1 for ${share} s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
    "./$1" -max_total_time="$share" -max_len="$3" -rss_limit_mb=1024 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$out/crash-$1-" "$out/corpus-$1" "$2" 2>&1 | grep -E "^(stat::|#[0-9]+ +DONE|==|SUMMARY|.*ERROR)" || true
  return "${PIPESTATUS[0]}"
}
run dbf_fuzz "$root/fuzz/corpus" 8192 || status=1
# The macro target takes inputs long enough to hold flat chains of tens of thousands of operators.
run macrortf_fuzz "$root/fuzz/corpus-macrortf" 65536 || status=1
run template_fuzz "$root/fuzz/corpus-template" 4096 || status=1
exit $status
