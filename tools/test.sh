#!/usr/bin/env bash
# Sets up the machine, builds everything twice (normal and with AddressSanitizer
# + UBSan), runs every test in both builds, then fuzzes the image decoders for
# a short while.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
jobs=$(nproc)
status=0
for type in RelWithDebInfo Sanitize; do
  dir="$top/build/$type"
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=$type
  cmake --build "$dir" -j "$jobs"
  echo "=== tests: $type ==="
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure; then
    status=1
  fi
done
# Bounded fuzzing of the image decoders (clang, sanitizers).
if ! bash "$top/tools/fuzz.sh" 30; then
  status=1
fi
exit $status
