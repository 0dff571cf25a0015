#!/usr/bin/env bash
# Writes the demo data tree TBKN/ (the game's content for playing and testing).
# Its output is committed; a rerun must leave `git status` clean, so every file
# is written deterministically: PNGs without time chunks, archives with fixed
# dates, text with CR LF where the game reads Windows text.
#
# Each area of the game has its own function below; add to your area's
# function rather than to another's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tree="$top/TBKN"
assets="$tree/Droid/assets"
data="$assets/Data"
font_regular=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
font_bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
export SOURCE_DATE_EPOCH=1767225600  # 2026-01-01, for tools that stamp files

# --- helpers ---------------------------------------------------------------

# png OUT ARGS...: ImageMagick output without time chunks, so reruns are equal.
png() {
  local out=$1; shift
  mkdir -p "$(dirname "$out")"
  convert "$@" -define png:exclude-chunks=date,time +set date:create +set date:modify "PNG32:$out"
}

# png24 OUT ARGS...: as png, opaque RGB.
png24() {
  local out=$1; shift
  mkdir -p "$(dirname "$out")"
  convert "$@" -define png:exclude-chunks=date,time +set date:create +set date:modify "PNG24:$out"
}

# crlf OUT: standard input to OUT with CR LF line ends.
crlf() {
  mkdir -p "$(dirname "$1")"
  sed 's/\r$//; s/$/\r/' > "$1"
}

# crlf_bom OUT: as crlf, with a UTF-8 byte-order mark first.
crlf_bom() {
  mkdir -p "$(dirname "$1")"
  { printf '\xef\xbb\xbf'; sed 's/\r$//; s/$/\r/'; } > "$1"
}

# wav OUT SOX-ARGS...: 16-bit mono 22050 Hz PCM.
wav() {
  local out=$1; shift
  mkdir -p "$(dirname "$out")"
  # -R: repeatable noise, so reruns write the same bytes.
  sox -R -n -r 22050 -b 16 -c 1 -e signed-integer "$out" "$@"
}

# --- areas -----------------------------------------------------------------

core() {
  mkdir -p "$tree/Droid"
  cat > "$tree/Droid/AndroidManifest.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<manifest xmlns:android="http://schemas.android.com/apk/res/android"
    package="com.plx.tbkn"
    android:versionCode="1"
    android:versionName="1.0">
    <application android:label="TBKN">
        <activity android:name="com.plx.keva.KevaActivity">
            <meta-data android:name="AppId" android:value="PLX TBKN support@plx-games.example TBKN"/>
            <meta-data android:name="Platform" android:value="1"/>
            <meta-data android:name="Languages" android:value="en, windows-1252"/>
        </activity>
    </application>
</manifest>
XML
  mkdir -p "$data/Res/Fnt"
  cp "$font_regular" "$data/Res/Fnt/Mini.ttf"
  png24 "$data/Res/Tex/White.png" -size 8x8 xc:white
  png24 "$data/Res/Tex/Red.png" -size 8x8 xc:red
  # 8-pixel checkerboard, magenta first: a missing texture is plain to see.
  png24 "$data/Res/Tex/Dummy.png" -size 2x2 'xc:rgb(32,32,32)' -fill 'rgb(255,0,255)' \
    -draw 'point 0,0' -draw 'point 1,1' -filter point -resize 16x16 \
    -write mpr:cell +delete -size 64x64 tile:mpr:cell
}

# The English text table: one block of keys per area, in this order.
texts_core() {
  cat <<'TXT'
IDS_BACK_QUIT_GAME=Press Esc again to quit the game
TXT
}
texts_gui() { :; }
texts_game() { :; }
texts_menus() { :; }
texts_scenes() { :; }
texts_map() { :; }

texts() {
  { echo '[en]'; texts_core; texts_gui; texts_game; texts_menus; texts_scenes; texts_map; } \
    | crlf_bom "$data/Res/Cfg/TextsenPC.ini"
}

# The packed archive TBKN/Assets/Data.zip: fixed dates and no extra fields.
archive() {
  local stage
  stage=$(mktemp -d)
  mkdir -p "$stage/Data/Res/Cfg"
  printf '\xef\xbb\xbf[en]\r\nIDS_BACK_QUIT_GAME=Press Esc again to quit the game\r\n' > "$stage/Data/Res/Cfg/Textsen.ini"
  find "$stage" -exec touch -h -d '2026-01-01 00:00:00' {} +
  mkdir -p "$tree/Assets"
  rm -f "$tree/Assets/Data.zip"
  (cd "$stage" && find Data | LC_ALL=C sort | zip -X -q -D "$tree/Assets/Data.zip" -@)
  rm -rf "$stage"
}

gui() { :; }
# tune OUT NOTE...: a 44.1 kHz mono loop of plucked quarter-second notes
# ("-" rests), as a 64 kbit/s MP3.
tune() {
  local out=$1; shift
  local stage n=0 note
  stage=$(mktemp -d)
  for note in "$@"; do
    local f
    f=$(printf '%s/%03d.wav' "$stage" "$n")
    if [ "$note" = - ]; then
      sox -R -n -r 44100 -b 16 -c 1 "$f" trim 0 0.25
    else
      sox -R -n -r 44100 -b 16 -c 1 "$f" synth 0.25 pluck "$note" synth 0.25 sine mix "$note" \
        fade 0 0.25 0.08 gain -8
    fi
    n=$((n + 1))
  done
  sox -R "$stage"/*.wav "$stage/tune.wav"
  mkdir -p "$(dirname "$out")"
  lame --quiet -m m -b 64 --cbr --noreplaygain "$stage/tune.wav" "$out"
  rm -rf "$stage"
}

# Effects: the manager's own three and the game's; music tracks "Menu" and "Game".
sound() {
  local sfx="$data/Res/Sfx"
  wav "$sfx/Click.wav" synth 0.04 square 1800 fade 0 0.04 0.03 gain -12
  wav "$sfx/OK.wav" synth 0.12 sine 880 synth 0.12 sine 1320 : synth 0.2 sine 1320 fade 0 0.2 0.1 gain -6
  wav "$sfx/Error.wav" synth 0.35 sawtooth 110 fade 0 0.35 0.1 gain -10
  wav "$sfx/Bad.wav" synth 0.25 square 300-120 fade 0 0.25 0.05 gain -12
  wav "$sfx/Hint.wav" synth 0.4 pluck E6 fade 0 0.4 0.2 gain -4
  wav "$sfx/Pause.wav" synth 0.2 sine 660 fade 0 0.2 0.1 gain -6
  wav "$sfx/Select.wav" synth 0.08 triangle 1200 fade 0 0.08 0.04 gain -6
  # Rain: 2 s of filtered noise whose last half second is crossfaded into
  # its start, so the loop has no seam.
  local stage
  stage=$(mktemp -d)
  wav "$stage/noise.wav" synth 2.5 pinknoise lowpass 2500 highpass 200 gain -10
  sox -R "$stage/noise.wav" "$stage/head.wav" trim 0 0.5 fade t 0.5
  sox -R "$stage/noise.wav" "$stage/tail.wav" trim 2 0.5 fade t 0 0.5 0.5
  sox -R -m -v 1 "$stage/head.wav" -v 1 "$stage/tail.wav" "$stage/join.wav"
  sox -R "$stage/noise.wav" "$stage/body.wav" trim 0.5 1.5
  sox -R "$stage/join.wav" "$stage/body.wav" "$sfx/Rain.wav"
  rm -rf "$stage"

  tune "$tree/Assets/Menu.mp3" C4 E4 G4 E4 A4 G4 E4 - F4 A4 C5 A4 G4 E4 D4 - \
    C4 E4 G4 C5 B4 G4 E4 - F4 E4 D4 E4 C4 - - -
  tune "$tree/Assets/Game.mp3" A3 C4 E4 A4 G4 E4 C4 E4 D4 F4 A4 D5 C5 A4 F4 A4 \
    E4 G4 B4 E5 D5 B4 G4 B4 A3 C4 E4 A4 E4 C4 A3 - A3 C4 E4 C4 A3 - - -
}
particles() { :; }
game() { :; }
menus() { :; }
scenes() { :; }
map_bonus() { :; }

core
texts
archive
gui
sound
particles
game
menus
scenes
map_bonus
