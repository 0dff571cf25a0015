#!/usr/bin/env bash
# Runs the program without any display (SDL's offscreen driver), waits until
# the game has started, ends it with SIGTERM and prints what it saw: the exit
# code, the log's first and last lines and every line that reports a failure.
# Usage: headless_e2e.sh PROGRAM
set -u
bin=$1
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

"$bin" -f=0 >"$work/out.txt" 2>&1 &
app=$!
log=""
for _ in $(seq 400); do
    log=$(find "$work" -name TBKN.log.txt | head -n 1)
    [ -n "$log" ] && grep -qs "Menu scene:" "$log" && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
done
# A few frames after the start.
sleep 0.3
if kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app"
else
    echo "ended early"
fi
for _ in $(seq 400); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app" 2>/dev/null; then echo "still running"; exit 4; fi
wait "$app"
echo "exit: $?"
app=""
echo "first log line: $(head -n 1 "$log" 2>/dev/null | tr -d '\r')"
echo "last log line: $(tail -n 1 "$log" 2>/dev/null | tr -d '\r')"
grep -v '^GL_' "$log" 2>/dev/null | grep -v 'Data.zip' | grep -E 'rror|ailed|Critical|NOT ' | sed 's/^/failure: /'
grep -s "Game scene:" "$log" | tr -d '\r'
