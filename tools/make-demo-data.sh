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
  sox -n -r 22050 -b 16 -c 1 -e signed-integer "$out" "$@"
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
sound() { :; }
# particle_tex OUT SIDE MASK...: a white RGBA texture SIDE pixels square whose
# alpha is the grey mask that MASK... draws at SIDE - 4, framed by a 2-pixel
# transparent border (the renderer repeats power-of-two textures, so an edge
# pixel that is not clear would bleed into the opposite side).
particle_tex() {
  local out=$1 side=$2; shift 2
  png "$out" -size "${side}x${side}" xc:white \
    \( "$@" -colorspace gray -resize "$((side - 4))x$((side - 4))!" -compose Over -bordercolor black -border 2 \) \
    -alpha off -compose CopyOpacity -composite
}

# The particle manager's eight textures "data/res/tex/particle01" .. "08".
particles() {
  local tex="$data/Res/Tex"
  # Radius 0 at the middle to 1 at the mask's edge, for -fx.
  local r='hypot((i+0.5)/w*2-1,(j+0.5)/h*2-1)'
  local dx='abs((i+0.5)/w*2-1)' dy='abs((j+0.5)/h*2-1)'
  # 01 soft disc: snow.
  particle_tex "$tex/Particle01.png" 64 -size 60x60 xc: -fx "max(0,1-$r)^0.7"
  # 02 five-pointed star.
  particle_tex "$tex/Particle02.png" 64 -size 60x60 xc:black -fill white \
    -draw 'polygon 30.0,2.0 36.5,21.1 56.6,21.3 40.5,33.4 46.5,52.7 30.0,41.0 13.5,52.7 19.5,33.4 3.4,21.3 23.5,21.1' \
    -blur 0x0.7
  # 03 ring.
  particle_tex "$tex/Particle03.png" 64 -size 60x60 xc:black -fill none -stroke white -strokewidth 6 \
    -draw 'circle 30,30 30,7' -blur 0x1
  # 04 spark: a bright core with four thin rays.
  particle_tex "$tex/Particle04.png" 64 -size 60x60 xc: \
    -fx "max(exp(-($r)^2*16),max(exp(-$dy*$dy*300)*(1-$dx),exp(-$dx*$dx*300)*(1-$dy)))"
  # 05 dot: a small disc with a crisp edge.
  particle_tex "$tex/Particle05.png" 64 -size 60x60 xc:black -fill white -draw 'circle 30,30 30,14' -blur 0x0.8
  # 06 soft radial dot: the take sparkle.
  particle_tex "$tex/Particle06.png" 64 -size 60x60 xc: -fx "exp(-($r)^2*5)*max(0,1-$r)"
  # 07 vertical soft streak: rain.
  particle_tex "$tex/Particle07.png" 64 -size 60x60 xc: -fx "exp(-$dx*$dx*40)*max(0,1-$dy)"
  # 08 soft cloud: fixed-seed plasma under a radial fall-off (fog).
  particle_tex "$tex/Particle08.png" 128 -seed 8 -size 124x124 plasma:grey60-grey40 -colorspace gray -blur 0x3 \
    \( -size 124x124 xc: -fx "max(0,1-$r)^1.5" \) -compose Multiply -composite -normalize
}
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
