#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it on the demo data.
# Extra arguments go to the program (for example -w=1024 -h=576).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
dir="$top/build/RelWithDebInfo"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" -j "$(nproc)" --target TBKN
cd "$top"
exec "$dir/TBKN" "$@"
