#!/usr/bin/env bash
# Plays the first level of the demo in a real window, as a player would: the
# built program on a private Xvfb display with a fresh local folder, driven
# with real X input from xdotool. From the main menu to the map, the level's
# conversation and how-to pages, every item taken, the won screen, the map
# again, and quit through the menu's question box. Screenshots (F4) in the
# menu, in play before and after the first take, on the won screen and on the
# map. Usage: window_playthrough.sh PROGRAM. Prints one "step:" line per step,
# "check:" lines with what it measured and "failure:" lines; "playthrough:
# done" last when every check held.
#
# Positions: every tap goes to a layout element of the demo data, read from its
# Level.ini in scene pixels and moved into the window by the virtual screen,
# which centres the scene in the window unscaled: window = scene + (window size
# - scene size) / 2, the sizes from xwininfo and the log's "Game scene:" line.
# The map is drawn through its own view; its marker is placed by the map's
# view rule (below), and the script first checks that the window shows the map
# picture as that view shows it, so a changed rule fails here, by name.
#
# Waiting: the script never sleeps for a screen to appear. It reads the window
# back (ImageMagick's import) until a layout element's picture stands at its
# place at full strength and the picture holds still; each wait gives up after
# a minute. Taps are a press and a release apart (a release in the same event
# pump as its press is no tap), held long enough for a slow frame.
#
# KEEP=FOLDER runs in that folder and leaves it (screenshots, readings, log).
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
data=$top/TBKN/Droid/assets/Data
work=${KEEP:-$(mktemp -d)}
xvfb=""
app=""
failed=0
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
mkdir -p "$XDG_DATA_HOME"

log=""
fail() { echo "failure: $*"; failed=1; }
# Ends the run: the rest cannot go on without this step.
give_up() {
    echo "failure: $*"
    echo "log tail:"
    tail -n 20 "$log" 2>/dev/null | tr -d '\r'
    exit 1
}

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1200); do [ -s "$work/display" ] && break; sleep 0.05; done
disp=$(head -n 1 "$work/display")
[ -n "$disp" ] || give_up "no display"
export DISPLAY=":$disp"
for _ in $(seq 600); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# As tools/run.sh starts it: from the checkout. -f=0: without a command file
# the first start would be full screen.
(cd "$top" && exec "$bin" -f=0 -w=640 -h=360) >"$work/out.txt" 2>&1 &
app=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^TBKN$' | head -n 1)
[ -n "$wid" ] || give_up "no window"
read -r win_w win_h < <(xwininfo -id "$wid" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}')
# The log lies in the local folder, which the engine names in it.
for _ in $(seq 1200); do
    log=$(find "$HOME" -name TBKN.log.txt | head -n 1)
    [ -n "$log" ] && grep -qs "Game scene:" "$log" && break
    sleep 0.05
done
[ -n "$log" ] || give_up "no log"
local_dir=$(dirname "$log")
read -r scene_w scene_h < <(tr -d '\r' <"$log" | sed -n 's/^Game scene: \([0-9]*\)x\([0-9]*\)$/\1 \2/p')
[ -n "${scene_h:-}" ] || give_up "the log names no game scene"
off_x=$(((win_w - scene_w) / 2))
off_y=$(((win_h - scene_h) / 2))
res=$(printf '%04d' "$scene_h")
echo "step: window ${win_w}x${win_h}, scene ${scene_w}x${scene_h} at $off_x,$off_y"

# rect LAYOUT ELEMENT: "left top right bottom" in scene pixels.
rect() {
    tr -d '\r' <"$data/$1/$res/Level.ini" | awk -F'[=,]' -v n="$2" '$1 == n {print $2+0, $3+0, $4+0, $5+0; exit}'
}
# picture LAYOUT ELEMENT: the element's picture file (the line's last field).
picture() {
    local name
    name=$(tr -d '\r' <"$data/$1/$res/Level.ini" | awk -F'[=,] *' -v n="$2" '$1 == n {print $NF; exit}')
    echo "$data/$1/$res/$name.png"
}
# Every element after the first that is not static (the findable ones).
findable() {
    tr -d '\r' <"$data/$1/$res/Level.ini" | awk -F'[=,]' 'NF > 12 && ++i > 1 && $10+0 == 0 {print $1}'
}

capture() { import -window "$wid" "$1" 2>/dev/null; }
# The share of pixels of two pictures of one size that differ by more than 5%
# (the window has 16 bits a pixel; labels and numbers are drawn as text over
# the pictures, so a shown element is never an exact match).
differ() {
    local n
    n=$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1)
    awk -v n="$n" -v a="$(identify -format '%[fx:w*h]' "$1")" 'BEGIN {if (n ~ /^[0-9.e+]+$/) printf "%.3f\n", n / a}'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a != "" && a < b)}'; }

# shows CAPTURE PICTURE X Y W H: how much of the picture, scaled to the
# window's rectangle (window pixels) and drawn over it, differs from what the
# window shows there: the share of its opaque pixels that are off (its
# transparent parts show what lies beneath and always agree).
shows() {
    local cap=$1 pic=$2 x=$3 y=$4 w=$5 h=$6 opaque
    convert "$cap" -crop "${w}x${h}+${x}+${y}" +repage -alpha off "$work/crop.png" 2>/dev/null || return 1
    convert "$pic" -resize "${w}x${h}!" "$work/pic.png" 2>/dev/null || return 1
    convert "$work/crop.png" "$work/pic.png" -composite -alpha off "$work/want.png" 2>/dev/null || return 1
    opaque=$(convert "$work/pic.png" -alpha extract -format '%[fx:mean]' info:)
    awk -v d="$(differ "$work/crop.png" "$work/want.png")" -v o="$opaque" \
        'BEGIN {if (d != "" && o > 0) printf "%.3f\n", d / o}'
}

# wait_for WHAT PICTURE X Y W H [gone]: until the window shows the picture at
# that rectangle of the scene (scene pixels), most of it in place at full
# strength (a fade or a slide leaves nearly every pixel off), and it holds
# still there from one reading to the next (but for a pulsing marker on the
# map). With "gone": until most of the rectangle differs from the picture and
# holds still.
wait_for() {
    local what=$1 pic=$2 x=$(($3 + off_x)) y=$(($4 + off_y)) w=$5 h=$6 mode=${7:-shown} d="" held="" ok
    local end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ]; do
        kill -0 "$app" 2>/dev/null || give_up "the program ended while waiting for $what"
        capture "$work/cap.png" || { sleep 0.2; continue; }
        d=$(shows "$work/cap.png" "$pic" "$x" "$y" "$w" "$h")
        if [ "$mode" = gone ]; then ok=$(awk -v d="$d" 'BEGIN {print (d != "" && d > 0.5)}'); else
            ok=$(awk -v d="$d" 'BEGIN {print (d != "" && d < 0.3)}'); fi
        if [ "$ok" = 1 ]; then
            mv "$work/crop.png" "$work/now.png"
            [ -n "$held" ] && below "$(differ "$work/held.png" "$work/now.png")" 0.02 && return 0
            held=1
            mv "$work/now.png" "$work/held.png"
        else
            held=""
        fi
        sleep 0.2
    done
    [ "$mode" = gone ] && give_up "the window still showed $what after a minute (last share off: $d)"
    give_up "the window never showed $what (last share off: $d)"
}

# wait_for_element LAYOUT ELEMENT [gone]: its picture at its rectangle.
wait_for_element() {
    local r
    r=$(rect "$1" "$2")
    [ -n "$r" ] || give_up "no element $2 in layout $1"
    set -- "$1" "$2" $r "${3:-}"
    wait_for "$2" "$(picture "$1" "$2")" "$3" "$4" $(($5 - $3)) $(($6 - $4)) $7
}

# tap X Y (scene pixels): move there, press, hold, release.
tap() {
    xdotool mousemove --window "$wid" $(($1 + off_x)) $(($2 + off_y))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.5
    xdotool mouseup 1
}
tap_element() {
    local r
    r=$(rect "$1" "$2")
    [ -n "$r" ] || give_up "no element $2 in layout $1"
    set -- $r
    tap $((($1 + $3) / 2)) $((($2 + $4) / 2))
}

# screenshot NAME: F4, then the picture the game wrote into the local folder
# (each is moved out of it once read, so the next is the only one there).
screenshot() {
    local f="" size=-1 sd
    xdotool key F4
    local end=$((SECONDS + 60))
    while [ $SECONDS -lt $end ]; do
        f=$(find "$local_dir" -maxdepth 1 -name '*.png' | head -n 1)
        if [ -n "$f" ] && [ "$(stat -c %s "$f")" = "$size" ] && identify "$f" >/dev/null 2>&1; then
            mv "$f" "$work/$1.png"
            sd=$(identify -format '%[standard-deviation]' "$work/$1.png")
            echo "check: screenshot $1 $(identify -format '%wx%h' "$work/$1.png"), deviation $sd"
            awk -v s="$sd" 'BEGIN {exit !(s > 1000)}' || fail "screenshot $1 is blank"
            return 0
        fi
        [ -n "$f" ] && size=$(stat -c %s "$f")
        sleep 0.2
    done
    give_up "F4 wrote no screenshot for $1"
}

xdotool windowfocus --sync "$wid" 2>/dev/null

# --- the main menu --------------------------------------------------------
wait_for_element MenuMainPC mm_play0
echo "step: main menu"
screenshot menu
tap_element MenuMainPC mm_play0

# --- the map ----------------------------------------------------------------
# The map's view: zoomed in by 1.5, centred on the next scene's marker as far
# as the view may go without leaving the map picture (its first element).
# map_view N: sets view_x, view_y (the visible part's top left, scene pixels)
# and the picture the window should show, $work/map.png.
map_zoom=1.5
map_view() {
    local m b
    m=$(rect Map "$(printf 'map_%02d_completed' "$1")")
    b=$(rect Map map_bkgd)
    [ -n "$m" ] && [ -n "$b" ] || give_up "the map layout has no marker $1"
    read -r view_x view_y < <(awk -v s=$map_zoom -v W="$scene_w" -v H="$scene_h" -v m="$m" -v b="$b" 'BEGIN {
        split(m, e, " "); split(b, g, " ")
        k = (s - 1) / s
        lo = 0.5 - 0.5 * k; hix = 0.5 + 0.5 * k; hiy = 0.5 + k * (g[4] / H - 0.5)
        cx = e[1] / W; cx = cx < lo ? lo : cx > hix ? hix : cx
        cy = e[2] / H; cy = cy < lo ? lo : cy > hiy ? hiy : cy
        printf "%.3f %.3f\n", (cx - 0.5 / s) * W, (cy - 0.5 / s) * H }')
    convert "$data/Map/$res/map_bkgd.png" -crop "$(awk -v s=$map_zoom -v W="$scene_w" -v H="$scene_h" \
        -v x="$view_x" -v y="$view_y" 'BEGIN {printf "%dx%d+%d+%d", W / s + 0.5, H / s + 0.5, x + 0.5, y + 0.5}')" \
        +repage "$work/map.png"
}
# on_map X Y: the scene point X Y of the map as the view shows it.
on_map() { awk -v s=$map_zoom -v x="$1" -v y="$2" -v vx="$view_x" -v vy="$view_y" \
    'BEGIN {printf "%d %d\n", (x - vx) * s, (y - vy) * s}'; }
wait_for_map() {
    map_view "$1"
    wait_for "the map centred on scene $1" "$work/map.png" 0 0 "$scene_w" "$scene_h"
}

wait_for_map 1
echo "step: the map at $view_x,$view_y"
read -r l t r b < <(rect Map map_01_completed)
read -r mx my < <(on_map $(((l + r) / 2)) $(((t + b) / 2)))
echo "step: marker 1 at $mx,$my"
tap "$mx" "$my"

# --- the level ------------------------------------------------------------
level=$(tr -d '\r' <"$data/Res/Cfg/TBKN.cfg.txt" | sed -n 's/^Levels=\([0-9]*\).*/\1/p')
level=$(printf 'H%02d' "$level")
# The conversation before the first level: a tap for each of its two lines.
wait_for_element Scenes sc_a_fox
echo "step: the conversation"
tap_element Scenes sc_left
wait_for_element Scenes sc_a_owl
tap_element Scenes sc_right
# The how-to pages, open on a new player's first level.
wait_for_element HowToPC ht_close
echo "step: the how-to pages"
tap_element HowToPC ht_close
items=$(findable "$level")
[ -n "$items" ] || give_up "no items in $level"
for i in $items; do wait_for_element "$level" "$i"; done
echo "step: play, items $(echo $items)"
screenshot play-before
first=""
for i in $items; do
    tap_element "$level" "$i"
    wait_for_element "$level" "$i" gone
    if [ -z "$first" ]; then
        first=$i
        screenshot play-after
        read -r l t r b < <(rect "$level" "$i")
        region="$((r - l))x$((b - t))+$((l + off_x))+$((t + off_y))"
        convert "$work/play-before.png" -crop "$region" +repage -alpha off "$work/item-before.png"
        convert "$work/play-after.png" -crop "$region" +repage -alpha off "$work/item-after.png"
        d=$(differ "$work/item-before.png" "$work/item-after.png")
        echo "check: $i taken, its region $region differs in a share of $d"
        awk -v d="$d" 'BEGIN {exit !(d > 0.1)}' || fail "the region of $i is the same after its take"
    fi
done
echo "step: every item taken"

# --- won ------------------------------------------------------------------
# The conversation after the win: one line, one tap.
wait_for_element Scenes sc_a_owl
echo "step: the conversation after the win"
tap_element Scenes sc_right
# The result panel over the level; the log has the level's result by then.
wait_for_element HUD hud_text
result=$(tr -d '\r' <"$log" | grep '^>>> TBKN_Level ' | tail -n 1)
echo "check: ${result:-no result line}"
case $result in *"Result: Won"*) ;; *) give_up "the level did not end as won" ;; esac
screenshot won
# Taps in the result's first second are ignored; this one comes after it.
sleep 1.2
tap_element HUD hud_text

# --- the map again, the menu and quit ---------------------------------------
wait_for_map 2
echo "step: the map at $view_x,$view_y"
screenshot map
# Back on the map returns to the main menu.
xdotool key Escape
wait_for_element MenuMainPC mm_quit0
echo "step: main menu"
capture "$work/menu-again.png"
tap_element MenuMainPC mm_quit0
# The question box: the dimmed menu with a frame in the middle (left 0.3,
# top 0.35, right 0.7, bottom 0.65 of the scene); its "Yes" is the left of the
# two buttons, 0.3375 to 0.4625 across and 0.571875 to 0.634375 down.
wait_for "the main menu undimmed" "$work/menu-again.png" 0 0 "$scene_w" "$scene_h" gone
echo "step: the question box"
tap $((scene_w * 4 / 10)) $((scene_h * 603125 / 1000000))
for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && give_up "still running after the question box's Yes"
wait "$app"
code=$?
app=""
echo "check: exit $code"
[ "$code" = 0 ] || fail "exit code $code"

# --- what the run left ----------------------------------------------------
last=$(tail -n 1 "$log" | tr -d '\r')
echo "check: last log line: $last"
case $last in "--- Log stopped on "*) ;; *) fail "the log does not end with its closing line" ;; esac
# Lines that report a failure (the GL extension list and the archive's name
# aside, which may hold such words).
errors=$(tr -d '\r' <"$log" | grep -v '^GL_' | grep -v 'Data.zip' | grep -E 'rror|ailed|Critical|NOT ')
[ -z "$errors" ] || fail "the log reports: $errors"
[ -s "$local_dir/TBKN.sav" ] && echo "check: save file $(stat -c %s "$local_dir/TBKN.sav") bytes" || fail "no save file"
echo "check: screenshots $(ls "$work"/{menu,play-before,play-after,won,map}.png 2>/dev/null | wc -l) of 5"
[ "$failed" = 0 ] && echo "playthrough: done"
