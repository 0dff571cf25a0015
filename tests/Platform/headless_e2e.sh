#!/usr/bin/env bash
# Runs the program without any display (SDL's offscreen driver), waits until
# the game has started, ends it with SIGTERM and prints what it saw: the exit
# code, the log's first and last lines and every line that reports a failure.
# Usage: headless_e2e.sh PROGRAM [MANIFEST]
# MANIFEST "garbage" or "none": the program runs from a copy of the data tree
# whose manifest is random bytes or missing, for four seconds; its peak
# resident memory and the log's lines about the manifest are printed too.
set -u
bin=$1
manifest=${2:-}
work=$(mktemp -d)
app=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_DATA_HOME=$work/data
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
mkdir -p "$XDG_DATA_HOME"

if [ -n "$manifest" ]; then
    # The program finds its data tree from its own file, so it runs as a copy
    # beside a tree that shares everything but the manifest.
    data=$(cd "$(dirname "$0")/../../TBKN" && pwd)
    mkdir -p "$work/game/bin" "$work/game/TBKN/Droid"
    cp "$bin" "$work/game/bin/TBKN"
    bin=$work/game/bin/TBKN
    ln -s "$data/Assets" "$work/game/TBKN/Assets"
    ln -s "$data/Droid/assets" "$work/game/TBKN/Droid/assets"
    [ "$manifest" = garbage ] && head -c 3000 /dev/urandom >"$work/game/TBKN/Droid/AndroidManifest.xml"
fi

"$bin" -f=0 >"$work/out.txt" 2>&1 &
app=$!
log=""
for _ in $(seq 1200); do
    log=$(find "$work" -name TBKN.log.txt | head -n 1)
    [ -n "$log" ] && grep -qs "Menu scene:" "$log" && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
done
if [ -n "$manifest" ]; then
    # Frames without anything that throttles them, for a few seconds.
    sleep 4
    echo "peak memory: $(awk '/VmHWM/ {print $2}' "/proc/$app/status" 2>/dev/null) kB"
else
    # A few frames after the start.
    sleep 0.3
fi
if kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app"
else
    echo "ended early"
fi
for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app" 2>/dev/null; then echo "still running"; exit 4; fi
wait "$app"
echo "exit: $?"
app=""
echo "first log line: $(head -n 1 "$log" 2>/dev/null | tr -d '\r')"
echo "last log line: $(tail -n 1 "$log" 2>/dev/null | tr -d '\r')"
grep -v '^GL_' "$log" 2>/dev/null | grep -v 'Data.zip' | grep -E 'rror|ailed|Critical|NOT ' | sed 's/^/failure: /'
grep -s "Game scene:" "$log" | tr -d '\r'
grep -si "manifest" "$log" | tr -d '\r' | sed 's/^/manifest: /'
