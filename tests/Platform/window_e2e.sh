#!/usr/bin/env bash
# Runs the program in a real window on a private Xvfb display and drives it
# with xdotool. Usage: window_e2e.sh PROGRAM MODE, MODE "back" (Esc twice
# quits) or "term" (SIGTERM closes the window). Prints what it saw.
set -u
bin=$1
mode=$2
work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_DATA_HOME=$work/data
# Leaks inside the X, SDL and GL libraries are not the program's own.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
mkdir -p "$XDG_DATA_HOME"

# Xvfb picks a free display itself, so parallel runs never share one.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1200); do [ -s "$work/display" ] && break; sleep 0.05; done
disp=$(head -n 1 "$work/display")
[ -n "$disp" ] || { echo "no display"; exit 2; }
export DISPLAY=":$disp"
for _ in $(seq 600); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# -f=0: without a command file the first start would be full screen.
"$bin" -f=0 -w=640 -h=360 >"$work/out.txt" 2>&1 &
app=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^TBKN$' | head -n 1)
[ -n "$wid" ] || { echo "no window"; cat "$work/out.txt"; exit 3; }
echo "title: $(xdotool getwindowname "$wid")"
xwininfo -id "$wid" | sed -n 's/^ *\(Width\|Height\): */\1 /p'

xdotool mousemove --window "$wid" 572 320 click 1
# Wait until the engine has started (the log names the local folder).
for _ in $(seq 1200); do
    grep -qs "Local dir is" "$(find "$work" -name TBKN.log.txt | head -n 1)" && break
    sleep 0.05
done
if [ "$mode" = back ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    # F4: the next frame is written as a PNG into the local folder.
    xdotool key --window "$wid" F4
    for _ in $(seq 1200); do
        shot=$(find "$work" -name '*.png' | head -n 1)
        [ -n "$shot" ] && break
        sleep 0.05
    done
    [ -n "$shot" ] && sleep 0.2 && echo "screenshot: $(identify -format '%wx%h %[channels]' "$shot" 2>/dev/null)"
    # One pending shell key per frame: presses far enough apart each count.
    # Back quits only in the main menu, which comes after the logos.
    for _ in $(seq 60); do
        kill -0 "$app" 2>/dev/null || break
        xdotool key --window "$wid" Escape
        sleep 0.5
    done
else
    sleep 0.3
    kill -TERM "$app"
fi
for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app" 2>/dev/null; then echo "still running"; exit 4; fi
wait "$app"
echo "exit: $?"
app=""
log=$(find "$work" -name 'TBKN.log.txt' | head -n 1)
echo "last log line: $(tail -n 1 "$log" 2>/dev/null | tr -d '\r')"
