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
  # The three defaults in three formats, so that each loader runs at start:
  # White as WebP, Red as PNG, Dummy as DXT1 DDS (S3TC, or decoded in
  # software) and as ETC1 KTX for GPUs without S3TC.
  local tex="$data/Res/Tex" work
  work=$(mktemp -d)
  rm -f "$tex/White.png" "$tex/Dummy.png"
  png24 "$work/white.png" -size 8x8 xc:white
  cwebp -quiet -lossless "$work/white.png" -o "$tex/White.wep"
  png24 "$tex/Red.png" -size 8x8 xc:red
  # 8-pixel checkerboard, magenta first: a missing texture is plain to see.
  png24 "$work/dummy0.png" -size 2x2 'xc:rgb(32,32,32)' -fill 'rgb(255,0,255)' \
    -draw 'point 0,0' -draw 'point 1,1' -filter point -resize 16x16 \
    -write mpr:cell +delete -size 64x64 tile:mpr:cell
  convert "$work/dummy0.png" -define dds:compression=dxt1 -define dds:mipmaps=6 "DDS:$tex/Dummy.dds"
  local levels=("$work/dummy0.png") side
  for side in 32 16 8 4 2 1; do
    png24 "$work/dummy$side.png" "$work/dummy0.png" -filter box -resize "${side}x${side}"
    levels+=("$work/dummy$side.png")
  done
  python3 "$top/tools/etc1-ktx.py" "$tex/Dummy.etc" "${levels[@]}"
  rm -rf "$work"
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
