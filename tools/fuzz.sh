#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) and runs
# each for a bounded time on its seed corpus: the committed JPEG test files
# and sample PNGs, and the mesh loaders on files from the mesh fixture writer.
# Usage: tools/fuzz.sh [seconds per target, default 30]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir="$top/build/Fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKEVA_FUZZ=ON -DKEVA_TESTS=OFF -DKEVA_BENCHMARKS=OFF >/dev/null
if ! cmake --build "$dir" -j "$(nproc)" --target fuzz_jpeg fuzz_png fuzz_jpega \
  fuzz_m3s fuzz_m2s fuzz_m5s fuzz_msh mesh_seeds >"$dir/build.log" 2>&1; then
  tail -n 40 "$dir/build.log"
  echo "fuzz: 0 passed, 7 failed"
  exit 1
fi

passed=0
failed=0
run() {
  local name=$1; shift
  local work="$dir/corpus-$name" log="$dir/fuzz-$name.log"
  local tmp="$dir/tmp-$name"
  mkdir -p "$work"
  rm -rf "$tmp"
  mkdir -p "$tmp"
  # Images up to the decoders' 16384-pixel sides may take a few seconds
  # and a gigabyte or two under the sanitizers; anything beyond is a fault.
  # A target's temporary files are its own to remove: any left is a fault too.
  if TMPDIR="$tmp" ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
    "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/$name-" "$work" "$@" >"$log" 2>&1; then
    local left
    left=$(find "$tmp" -type f | wc -l)
    if [ "$left" -eq 0 ]; then
      echo "fuzz $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log"), no fault"
      passed=$((passed + 1))
    else
      echo "fuzz $name: FAULT ($left temporary files left in $tmp)"
      failed=$((failed + 1))
    fi
  else
    echo "fuzz $name: FAULT (crash input and log in $dir)"
    tail -n 60 "$log"
    failed=$((failed + 1))
  fi
}
run jpeg "$top/tests/Render/Data/jpeg"
run png "$top/fuzz/corpus/png" "$top/TBKN/Droid/assets/Data/Res/Tex"

# Seeds for the colour + alpha pair: the colour file's length in two bytes
# (little-endian), the colour JPEG, then its grey companion.
pairs="$dir/seeds-jpega"
rm -rf "$pairs"
mkdir -p "$pairs"
pair() {
  local colour="$top/tests/Render/Data/jpeg/$1" alpha="$top/tests/Render/Data/jpeg/$2"
  local n
  n=$(stat -c %s "$colour")
  { printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8)))"; cat "$colour" "$alpha"; } >"$pairs/$3"
}
pair color100x60.jpg grey100x60.jpg same-size
pair odd15x9.jpg grey1x1.jpg other-size
pair color100x60.jpg color100x60.jpg colour-companion
run jpega "$pairs"

# Mesh seeds written by the fixture writer, one folder per format.
meshes="$dir/seeds-mesh"
rm -rf "$meshes"
"$dir/tests/MeshWriter/mesh_seeds" "$meshes"
for format in m3s m2s m5s msh; do
  run "$format" "$meshes/$format"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
