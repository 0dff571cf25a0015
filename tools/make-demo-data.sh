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
            <meta-data android:name="Logos" android:value="Veltora, Keva"/>
            <meta-data android:name="FlurryId" android:value="tbkn-demo-save-phrase"/>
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
texts_game() {
  cat <<'TXT'
Player=Player
OK=OK
New=New
Delete=Delete
Close=Close
Are you sure?=Are you sure?
Question=Question
Yes=Yes
No=No
Loading...=Loading...
Paused, touch to continue...=Paused, touch to continue...
TXT
}
texts_menus() {
  cat <<'TXT'
PLAY=PLAY
Quit=Quit
Authors=Authors
More Games=More Games
Welcome, %s!=Welcome, %s!
End=End
Resume=Resume
Do you really want to quit?=Do you really want to quit?
Do you really want to reset your profile?=Do you really want to reset your profile?
Tap above to change player...=Tap above to change player...
IDS_HOWTO1=Find the items listed at the bottom.
IDS_HOWTO2=Tap an item in the picture to take it.
IDS_HOWTO3=Quick finds score combos.
IDS_HOWTO3BODY=Find two items within two seconds and the second one scores double.|A series of clean finds earns an extra hint.
IDS_HOWTO4=Stuck? Tap the hint button.
IDS_HOWTO5=Wrong taps cost points and time.
TXT
}
texts_scenes() {
  cat <<'TXT'
Level01Won=The first room is clear: %d points so far!
Well done!=Well done!
You failed!=You failed!
Tap to continue...=Tap to continue...
Skip=Skip
TXT
}
texts_map() {
  cat <<'TXT'
Do you want to replay scene %d?=Do you want to replay scene %d?
Go!=Go!
TXT
}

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

# The message box's frames: 64 x 64 with 16-pixel borders, drawn nine-sliced,
# so the rounded corners stay inside the corner cells and the edges and the
# centre are plain enough to stretch.
gui() {
  png "$data/Res/Tex/Msg.png" -size 64x64 xc:none \
    -fill 'rgb(250,246,235)' -stroke 'rgb(92,64,40)' -strokewidth 4 \
    -draw 'roundrectangle 2,2 61,61 12,12'
  png "$data/Res/Tex/Btn.png" -size 64x64 xc:none \
    -fill 'rgb(190,215,245)' -stroke 'rgb(40,70,130)' -strokewidth 3 \
    -draw 'roundrectangle 2,2 61,61 10,10'
}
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
# splash NAME OUT FROM TO: a 1136 x 640 gradient with its name on it.
splash() {
  png24 "$2" -size 1136x640 gradient:"$3-$4" -fill white -stroke 'rgb(40,40,40)' -strokewidth 2 \
    -font "$font_bold" -pointsize 96 -gravity center -annotate +0+0 "$1"
}

# The game's start: logos, the outro picture and the profile dialog.
game() {
  splash Veltora "$data/Logos/Veltora.png" 'rgb(30,60,120)' 'rgb(120,180,230)'
  splash Keva "$data/Logos/Keva.png" 'rgb(120,40,30)' 'rgb(240,170,90)'
  splash "The End" "$data/Splash/Outro.png" 'rgb(20,20,40)' 'rgb(110,70,140)'
  local dlg="$data/DlgProfile"
  png "$dlg/Panel.png" -size 520x420 xc:'rgba(40,50,80,0.92)' -fill none -stroke white -strokewidth 4 \
    -draw 'roundrectangle 4,4 515,415 24,24'
  png "$dlg/Field.png" -size 250x60 xc:'rgb(245,240,225)' -fill none -stroke 'rgb(60,60,60)' -strokewidth 3 \
    -draw 'rectangle 1,1 248,58'
  png "$dlg/Field_off.png" -size 250x60 xc:'rgb(150,150,150)' -fill none -stroke 'rgb(90,90,90)' -strokewidth 3 \
    -draw 'rectangle 1,1 248,58'
  local look colour
  for look in Button:'rgb(60,140,70)' Button_on:'rgb(110,200,110)' Button_off:'rgb(110,110,110)'; do
    colour=${look#*:}
    png "$dlg/${look%%:*}.png" -size 110x60 xc:none -fill "$colour" -stroke white -strokewidth 3 \
      -draw 'roundrectangle 2,2 107,57 14,14'
  done
  local row y ini=""
  for row in 0 1 2; do
    y=$((140 + 80 * row))
    ini+="Bkgd=$((3 * row)) 300 328 $y 250 60 0.06 0 1 - Field.png Field.png Field_off.png"$'\n'
    ini+="Button=$((3 * row + 1)) 1000300 588 $y 110 60 0 0 1 New Button.png Button_on.png Button_off.png"$'\n'
    ini+="Button=$((3 * row + 2)) 1000300 708 $y 110 60 0 0 1 Delete Button.png Button_on.png Button_off.png"$'\n'
  done
  { printf '[Canvas]\nCanvas=1136 640\n[Dialog]\n'
    printf 'Bkgd=10 0 308 100 520 420 0 0 1 - Panel.png\n'
    printf '%s' "$ini"
    printf 'Button=9 1000300 513 420 110 60 0 0 1 Close Button.png Button_on.png Button_off.png\n'
  } | crlf "$dlg/DlgProfile.ini"
}

# button OUT W H FILL [LABEL]: a rounded plate; the game draws the labels of
# the big buttons itself.
button() {
  local out=$1 w=$2 h=$3 fill=$4 label=${5:-}
  png "$out" -size "${w}x${h}" xc:none -fill "$fill" -stroke black -strokewidth 2 \
    -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 12,12" \
    -stroke none -fill black -font "$font_bold" -pointsize 18 -gravity center -annotate +0+0 "$label"
}

menus() {
  local dir="$data/MenuMainPC/0640" b
  png24 "$dir/mm_bkgd.png" -size 1136x640 gradient:'rgb(40,60,110)-rgb(120,150,200)' \
    -fill 'rgba(255,255,255,0.3)' -font "$font_bold" -pointsize 64 -gravity north -annotate +0+110 'TBKN'
  for b in play quit followus; do
    button "$dir/mm_${b}0.png" 240 64 'rgb(230,190,80)'
    button "$dir/mm_${b}1.png" 240 64 'rgb(250,230,150)'
  done
  # The game gives these two no label: it is in the picture. They keep to
  # the left edge of a screen wider than the menu.
  button "$dir/mm_howto0.png" 240 64 'rgb(150,200,230)' 'How to play'
  button "$dir/mm_howto1.png" 240 64 'rgb(200,230,250)' 'How to play'
  button "$dir/mm_reset0.png" 240 64 'rgb(150,200,230)' 'Reset player'
  button "$dir/mm_reset1.png" 240 64 'rgb(200,230,250)' 'Reset player'
  for b in sound music fullscreen; do
    button "$dir/mm_${b}0.png" 64 64 'rgb(150,150,150)' off
    button "$dir/mm_${b}1.png" 64 64 'rgb(120,220,120)' on
  done
  png "$dir/mm_welcome.png" -size 400x60 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 0,0 399,59 14,14'
  layout "$dir/Level.ini" static <<'L'
mm_bkgd=0, 0, 1136, 640
mm_welcome=368, 24, 768, 84
mm_play0=448, 200, 688, 264
mm_play1=448, 200, 688, 264
mm_a_dummy_play=428, 190, 708, 274
mm_howto0=24, 200, 264, 264
mm_howto1=24, 200, 264, 264
mm_followus0=448, 284, 688, 348
mm_followus1=448, 284, 688, 348
mm_reset0=24, 284, 264, 348
mm_reset1=24, 284, 264, 348
mm_quit0=448, 368, 688, 432
mm_quit1=448, 368, 688, 432
mm_sound0=24, 552, 88, 616
mm_sound1=24, 552, 88, 616
mm_music0=104, 552, 168, 616
mm_music1=104, 552, 168, 616
mm_fullscreen0=1048, 552, 1112, 616
mm_fullscreen1=1048, 552, 1112, 616
L

  dir="$data/MenuPause/0640"
  png "$dir/mp_bkgd.png" -size 400x360 xc:none -fill 'rgba(30,30,50,0.9)' -stroke white -strokewidth 3 \
    -draw 'roundrectangle 2,2 397,357 20,20'
  for b in resume end; do
    button "$dir/mp_${b}0.png" 240 64 'rgb(230,190,80)'
    button "$dir/mp_${b}1.png" 240 64 'rgb(250,230,150)'
  done
  for b in sound music; do
    button "$dir/mp_${b}0.png" 64 64 'rgb(150,150,150)' off
    button "$dir/mp_${b}1.png" 64 64 'rgb(120,220,120)' on
  done
  layout "$dir/Level.ini" static <<'L'
mp_bkgd=368, 140, 768, 500
mp_resume0=448, 180, 688, 244
mp_resume1=448, 180, 688, 244
mp_end0=448, 264, 688, 328
mp_end1=448, 264, 688, 328
mp_sound0=488, 372, 552, 436
mp_sound1=488, 372, 552, 436
mp_music0=584, 372, 648, 436
mp_music1=584, 372, 648, 436
L

  dir="$data/HowToPC/0640"
  png "$dir/ht_bkgd.png" -size 1136x640 xc:'rgba(20,20,40,0.85)'
  local n=5 p
  for p in e d c b a; do
    local name="ht_${p}_picture"
    [ "$p" = c ] && name=ht_c_picture_body
    png "$dir/$name.png" -size 600x300 gradient:'rgb(250,240,200)-rgb(220,200,150)' -stroke black -strokewidth 4 \
      -fill none -draw 'rectangle 2,2 597,297' -stroke none -fill black -font "$font_bold" -pointsize 48 \
      -gravity center -annotate +0+0 "Page $n"
    n=$((n - 1))
  done
  button "$dir/ht_left.png" 64 64 'rgb(230,190,80)' '<'
  button "$dir/ht_right.png" 64 64 'rgb(230,190,80)' '>'
  button "$dir/ht_close.png" 64 64 'rgb(230,120,100)' 'X'
  layout "$dir/Level.ini" static <<'L'
ht_bkgd=0, 0, 1136, 640
ht_textdummy=268, 40, 868, 140
ht_e_picture=268, 170, 868, 470
ht_d_picture=268, 170, 868, 470
ht_c_picture_body=268, 170, 868, 470
ht_b_picture=268, 170, 868, 470
ht_a_picture=268, 170, 868, 470
ht_left=188, 288, 252, 352
ht_right=884, 288, 948, 352
ht_close=1048, 24, 1112, 88
L

  dir="$data/Scenes/0640"
  # Dark bubbles: the dialog's text colour is white.
  png "$dir/sc_left.png" -size 460x220 xc:none -fill 'rgb(35,45,80)' -stroke white -strokewidth 3 \
    -draw 'roundrectangle 3,3 456,190 30,30' -draw 'polygon 40,188 20,217 90,188'
  png "$dir/sc_right.png" -size 460x220 xc:none -fill 'rgb(35,45,80)' -stroke white -strokewidth 3 \
    -draw 'roundrectangle 3,3 456,190 30,30' -draw 'polygon 370,188 440,217 420,188'
  png "$dir/sc_a_fox.png" -size 260x420 xc:none -fill 'rgb(230,120,40)' -stroke black -strokewidth 3 \
    -draw 'polygon 130,40 240,200 200,400 60,400 20,200' -stroke none -fill black -font "$font_bold" \
    -pointsize 32 -gravity south -annotate +0+30 'Fox'
  png "$dir/sc_a_owl.png" -size 260x420 xc:none -fill 'rgb(140,110,80)' -stroke black -strokewidth 3 \
    -draw 'ellipse 130,230 110,180 0,360' -fill white -draw 'circle 90,150 90,115' -draw 'circle 170,150 170,115' \
    -stroke none -fill black -font "$font_bold" -pointsize 32 -gravity south -annotate +0+30 'Owl'
  layout "$dir/Level.ini" static <<'L'
sc_bkgddummy=0, 0, 1136, 640
sc_leftdummy=300, 90, 730, 250
sc_rightdummy=406, 90, 836, 250
sc_left=285, 70, 745, 290
sc_right=391, 70, 851, 290
sc_a_fox=20, 200, 280, 620
sc_a_owl=856, 200, 1116, 620
L

  local cfg="$data/Res/Cfg"
  crlf "$cfg/Scenesen.ini" <<'INI'
[Persons]
Fox=Left
Owl=Right
[01]
Fox=Welcome! Find the listed items.
Owl=Quick finds score combos.
[01Won]
Owl=Well found!
INI
  crlf "$cfg/Credits.cfg.txt" <<'INI'
[Credits]
fCenter=0.6
INI
  crlf_bom "$cfg/Creditsen.txt" <<'TXT'
TBKN

A hidden-object game

Game design
The PLX team

Programming
The KEVA engine team

Art
Shapes drawn with ImageMagick

Font
DejaVu Sans (free font)

Sound
Made with SoX and LAME

Thank you for playing!
TXT
}
# The hidden-object scenes: tuning, names, fonts, the HUD and the levels
# H01 (words), H02 (pictures, with a darkening layer and a far plane), H03
# (shapes) and H04 (spot the difference).
scenes() {
  local cfg="$data/Res/Cfg"
  # Every tuning key as the game writes it back at shut-down, so a run leaves
  # the file as it is.
  crlf "$cfg/TBKN.cfg.txt" <<'CFG'
[HO]
dwMaxBadClicks=3
dwMaxBadClickSeries=3
dwScorePerItem=100
dwScoreBadClick=50
fTimeBadClick=10.000000
dwComboHits=2
fComboSpeed=2.000000
dwBonusHits=7
dwM3Freq=2
dwZones=0,2,0,0
Hint.fMaxScale=16.000000
Hint.fSpeed=0.125000
Hint.iMode=1
Hint.c=1.000000,1.000000,1.000000,1.000000
Take.fFactor=0.850000
Take.fMaxScale=1.250000
Take.fMinScale=0.250000
Take.fSpeed=0.125000
Take.fDuration=12.000000
Splash.v=0.000000,1.000000,0.000000,3.000000
Splash.cGood=1.000000,1.000000,1.000000,1.000000
Splash.cBad=1.000000,0.000000,0.000000,1.000000
Time.Critical.fLimit=0.125000
Time.Critical.fSpeed=0.250000
Time.Warning.fLimit=0.250000
Time.Warning.fSpeed=0.125000
Time.fAlpha=0.750000
Particles.vSpeed=0.000000,-0.250000,0.000000,1.000000
Particles.vGravity=0.000000,0.000000,0.000000,1.000000
Particles.vSpread=0.800000,0.800000,0.000000,1.000000
Particles.fSize=0.025000
Particles.fDecay=0.035000
Particles.fDecayCurve=4.000000
Particles.fDecayBoost=1.000000
Particles.fPPF=1.000000
Particles.fDensity=0.040000
Particles.cBeg=0.500000,0.750000,1.000000,0.000000
Particles.cEnd=0.500000,0.750000,1.000000,1.000000
Particles.iMode=0
Particles.szTexName=Data/Res/Tex/Particle06
Fonts.Menu=0.062500,2,0.500000,0,Data/Res/Fnt/Menu
Fonts.Hud=0.031250,2,0.500000,0,Data/Res/Fnt/Hud
Fonts.Score=0.031250,2,0.500000,0,Data/Res/Fnt/Hud
Fonts.Splash=0.125000,2,0.500000,0,Data/Res/Fnt/Hud
Fonts.Dialog=0.031250,2,0.500000,0,Data/Res/Fnt/Hud
Colors.Menu=1.000000,1.000000,1.000000,1.000000
Colors.Hud=1.000000,1.000000,1.000000,1.000000
Colors.Score=1.000000,1.000000,1.000000,1.000000
Colors.Splash=1.000000,1.000000,1.000000,1.000000
Colors.Dialog=1.000000,1.000000,1.000000,1.000000
Levels=1, 0, 2, 1, 3, 2, 4, 3
Envs=2, 1, 3, 4
CFG
  crlf "$cfg/Alerts.cfg.txt" <<'CFG'
[Alerts]
dwBkgd=0xc0ffffff
dwText=0xff000000
dwFlags=0
fWidth=0.320000
CFG
  crlf "$cfg/Namesen.ini" <<'CFG'
[en]
blue cup=Blue Teacup
gold coin=Golden Coin
CFG

  local fnt="$data/Res/Fnt"
  mkdir -p "$fnt"
  cp "$font_bold" "$fnt/Menu.ttf"
  cp "$font_regular" "$fnt/Hud.ttf"
  local name file
  for name in Menu Hud; do
    file=DejaVuSans.ttf
    [ "$name" = Menu ] && file=DejaVuSans-Bold.ttf
    { echo "$name.ttf is $file of DejaVu fonts (Debian package fonts-dejavu-core),"
      echo "copied unchanged under its own name for the game's $name font. Its licence follows."
      echo
      cat /usr/share/doc/fonts-dejavu-core/copyright; } > "$fnt/$name.LICENSE.txt"
  done

  scenes_hud
  scenes_level H01 'rgb(70,110,160)' 'rgb(150,190,230)' words
  scenes_level H02 'rgb(60,120,60)' 'rgb(170,210,140)' pictures
  scenes_level H03 'rgb(120,80,140)' 'rgb(210,180,220)' shapes
  scenes_differences H04
}

# layout OUT [static]: the lines "key=l, t, r, b" on standard input become a
# Level.ini with "NumFiles" and every element in play 0, found 0, named by its
# key; static 1 for backgrounds and planes, or for all with "static" (menus:
# no shape images).
layout() {
  local out=$1 all_static=${2:-} lines
  lines=$(cat)
  { echo '[Level]'
    echo "NumFiles=$(printf '%s\n' "$lines" | grep -c .)"
    printf '%s\n' "$lines" | while IFS='=' read -r key rect; do
      local flag=0
      case $key in *bkgd*|*plane*|*darken*|*far_*|hud_*) flag=1 ;; esac
      [ "$key" = "${key#hud_}" ] || flag=0
      [ -z "$all_static" ] || flag=1
      echo "$key=$rect, 0, 0, 0, 0, $flag, 0, 0, $key"
    done; } | crlf "$out"
}

# item OUT W H COLOUR SHAPE LABEL: one findable item, its shape in the colour
# with its name under it, and beside it OUT_b, the white silhouette.
item() {
  local out=$1 w=$2 h=$3 colour=$4 shape=$5 label=$6
  local sw=$((w - 8)) sh=$((h - 26))
  local draw
  case $shape in
    circle) draw="circle $((w / 2)),$((4 + sh / 2)) $((w / 2)),4" ;;
    box) draw="roundrectangle 6,6 $((w - 6)),$((sh)) 10,10" ;;
    diamond) draw="polygon $((w / 2)),4 $((w - 4)),$((4 + sh / 2)) $((w / 2)),$((sh + 2)) 4,$((4 + sh / 2))" ;;
    star) draw="polygon $((w / 2)),4 $((w * 62 / 100)),$((sh * 38 / 100)) $((w - 4)),$((sh * 38 / 100)) $((w * 68 / 100)),$((sh * 60 / 100)) $((w * 80 / 100)),$((sh)) $((w / 2)),$((sh * 74 / 100)) $((w * 20 / 100)),$((sh)) $((w * 32 / 100)),$((sh * 60 / 100)) 4,$((sh * 38 / 100)) $((w * 38 / 100)),$((sh * 38 / 100))" ;;
    *) draw="ellipse $((w / 2)),$((4 + sh / 2)) $((sw / 2)),$((sh / 3)) 0,360" ;;
  esac
  png "$out.png" -size "${w}x${h}" xc:none -fill "$colour" -stroke black -strokewidth 2 -draw "$draw" \
    -stroke none -fill black -font "$font_bold" -pointsize 15 -gravity south -annotate +0+2 "$label"
  png "$out"_b.png "$out.png" -alpha extract -background white -alpha shape
}

scenes_hud() {
  local dir="$data/HUD/0640"
  png "$dir/hud_panel.png" -size 1136x80 gradient:'rgb(40,30,20)-rgb(90,70,40)' -alpha set -channel A -evaluate set 85% +channel
  png "$dir/hud_menu.png" -size 64x64 xc:none -fill 'rgb(200,160,60)' -draw 'roundrectangle 2,2 61,61 10,10' \
    -fill black -font "$font_bold" -pointsize 14 -gravity center -annotate +0+0 'MENU'
  png "$dir/hud_hint0.png" -size 64x64 xc:none -fill 'rgb(120,200,255)' -draw 'circle 32,32 32,2' \
    -fill black -font "$font_bold" -pointsize 14 -gravity center -annotate +0+0 'HINT'
  local n
  for n in 1 2 3 4 5; do
    png "$dir/hud_hint$n.png" -size 24x24 xc:none -fill 'rgb(255,230,90)' -draw 'circle 12,12 12,2'
  done
  png "$dir/hud_points.png" -size 160x64 xc:none -fill 'rgb(20,20,20)' -draw 'roundrectangle 1,1 158,62 12,12'
  png "$dir/hud_items.png" -size 530x64 xc:none -fill 'rgb(240,230,200)' -draw 'roundrectangle 1,1 528,62 8,8' \
    -channel A -evaluate multiply 0.35 +channel
  png "$dir/hud_time0.png" -size 120x56 xc:none -stroke white -strokewidth 3 -fill none -draw 'rectangle 2,2 117,53'
  png "$dir/hud_time120.png" -size 112x48 gradient:'rgb(220,80,60)-rgb(80,220,80)' -rotate 90 -resize '112x48!'
  # The result panel is dark: the splash text is white.
  png "$dir/hud_text.png" -size 500x260 xc:none -fill 'rgb(60,40,20)' -stroke 'rgb(220,170,70)' -strokewidth 6 \
    -draw 'roundrectangle 4,4 495,255 24,24'
  layout "$dir/Level.ini" <<'L'
hud_panel=0, 560, 1136, 640
hud_menu=8, 568, 72, 632
hud_hint0=80, 568, 144, 632
hud_hint1=152, 572, 176, 596
hud_hint2=180, 572, 204, 596
hud_hint3=208, 572, 232, 596
hud_hint4=166, 604, 190, 628
hud_hint5=194, 604, 218, 628
hud_points=300, 568, 460, 632
hud_items=470, 568, 1000, 632
hud_time0=1008, 572, 1128, 628
hud_time120=1012, 576, 1124, 624
hud_text=318, 150, 818, 410
L
}

# A background with the level's name, and six findable items.
scenes_level() {
  local lvl=$1 from=$2 to=$3 kind=$4
  local low dir
  low=$(echo "$lvl" | tr 'H' 'h')
  dir="$data/$lvl/0640"
  png24 "$dir/${low}_bkgd.png" -size 1136x640 gradient:"$from-$to" \
    -fill 'rgba(255,255,255,0.25)' -draw 'rectangle 141,0 994,640' \
    -fill 'rgba(0,0,0,0.35)' -font "$font_bold" -pointsize 72 -gravity north -annotate +0+20 "$lvl $kind"
  item "$dir/${low}_01_red_apple" 96 96 'rgb(220,30,30)' circle 'apple'
  item "$dir/${low}_02_blue_cup" 96 96 'rgb(40,80,230)' box 'cup'
  item "$dir/${low}_03_gold_coin" 80 80 'rgb(240,200,40)' circle 'coin'
  item "$dir/${low}_04_green_leaf" 104 88 'rgb(40,170,60)' oval 'leaf'
  item "$dir/${low}_05_black_key" 88 88 'rgb(30,30,30)' diamond 'key'
  item "$dir/${low}_06_pink_star" 96 96 'rgb(250,120,190)' star 'star'
  {
    echo "${low}_bkgd=0, 0, 1136, 640"
    if [ "$kind" = pictures ]; then
      png "$dir/${low}_00_darken.png" -size 1136x240 gradient:'rgba(0,0,0,0)-rgba(0,0,0,1)'
      png "$dir/${low}_00_far_cloud.png" -size 240x100 xc:none -fill 'rgb(250,250,250)' \
        -draw 'ellipse 120,55 110,40 0,360' -fill black -font "$font_regular" -pointsize 16 -gravity center -annotate +0+0 'far cloud'
      echo "${low}_00_darken=0, 400, 1136, 640"
      echo "${low}_00_dummy_3plane=0, 0, 0, 0"
      echo "${low}_00_far_cloud=600, 40, 840, 140"
      echo "${low}_00_dummy_2plane=0, 0, 0, 0"
    fi
    echo "${low}_01_red_apple=180, 300, 276, 396"
    echo "${low}_02_blue_cup=400, 180, 496, 276"
    echo "${low}_03_gold_coin=620, 420, 700, 500"
    echo "${low}_04_green_leaf=820, 260, 924, 348"
    echo "${low}_05_black_key=300, 440, 388, 528"
    echo "${low}_06_pink_star=880, 60, 976, 156"
  } | layout "$dir/Level.ini"
}

# Spot the difference: the same picture twice side by side; six patches on
# the right half, inside the 4:3 frame, are the differences. A tap counts up
# to one patch size beside a patch, so patches keep that far apart.
scenes_differences() {
  local lvl=$1 low dir
  low=$(echo "$lvl" | tr 'H' 'h')
  dir="$data/$lvl/0640"
  png24 "$dir/${low}_bkgd.png" -size 568x640 gradient:'rgb(230,190,120)-rgb(140,90,50)' \
    -fill 'rgb(90,140,200)' -draw 'circle 284,250 284,120' -fill 'rgb(60,120,60)' -draw 'rectangle 60,470 508,600' \
    -fill black -font "$font_bold" -pointsize 40 -gravity north -annotate +0+16 "$lvl" \
    -write mpr:half +delete mpr:half mpr:half +append
  local n=0 spot
  for spot in 'red:circle' 'yellow:star' 'white:box' 'purple:diamond' 'cyan:oval' 'orange:circle'; do
    n=$((n + 1))
    item "$dir/${low}_0${n}_${spot%%:*}_spot" 56 56 "${spot%%:*}" "${spot##*:}" "$n"
  done
  layout "$dir/Level.ini" <<L
${low}_bkgd=0, 0, 1136, 640
${low}_01_red_spot=640, 80, 696, 136
${low}_02_yellow_spot=900, 120, 956, 176
${low}_03_white_spot=700, 300, 756, 356
${low}_04_purple_spot=920, 380, 976, 436
${low}_05_cyan_spot=760, 480, 816, 536
${low}_06_orange_spot=800, 160, 856, 216
L
}
# The scene map (taller than the screen, so it pans; the camera reaches down
# to about 727 px at its zoom of 1.5, so the markers lie above) and the bonus
# board.
map_bonus() {
  local dir="$data/Map/0640" n x y
  png24 "$dir/map_bkgd.png" -size 1136x900 gradient:'rgb(120,170,90)-rgb(200,180,120)' \
    -fill none -stroke 'rgb(140,100,60)' -strokewidth 10 -draw 'polyline 192,652 452,502 732,332 972,152' \
    -stroke none -fill 'rgba(0,0,0,0.35)' -font "$font_bold" -pointsize 64 -gravity south -annotate +0+20 'MAP'
  local rects=('160, 620, 224, 684' '420, 470, 484, 534' '700, 300, 764, 364' '940, 120, 1004, 184')
  {
    echo "map_bkgd=0, 0, 1136, 900"
    for n in 1 2 3 4; do
      png "$dir/map_0${n}_not_completed.png" -size 64x64 xc:none -fill 'rgb(90,90,90)' -stroke black -strokewidth 3 \
        -draw 'circle 32,32 32,4' -stroke none -fill 'rgb(200,200,200)' -font "$font_bold" -pointsize 28 \
        -gravity center -annotate +0+0 "$n"
      png "$dir/map_0${n}_completed.png" -size 64x64 xc:none -fill 'rgb(250,200,40)' -stroke black -strokewidth 3 \
        -draw 'circle 32,32 32,4' -stroke none -fill black -font "$font_bold" -pointsize 28 \
        -gravity center -annotate +0+0 "$n"
      echo "map_0${n}_not_completed=${rects[n - 1]}"
      echo "map_0${n}_completed=${rects[n - 1]}"
    done
  } | layout "$dir/Level.ini"

  dir="$data/M3/0640"
  png24 "$dir/m3_bkgd.png" -size 1136x640 gradient:'rgb(40,30,70)-rgb(90,60,120)' \
    -fill 'rgba(255,255,255,0.4)' -font "$font_bold" -pointsize 40 -gravity north -annotate +0+40 'BONUS'
  png "$dir/m3_cell.png" -size 40x40 xc:'rgba(255,255,255,0.15)' -fill none -stroke 'rgba(255,255,255,0.5)' \
    -draw 'rectangle 0,0 39,39'
  local blk=('red:circle 20,20 20,3' 'yellow:polygon 20,2 38,38 2,38' 'rgb(60,120,255):rectangle 4,4 35,35'
             'lime:polygon 20,2 38,20 20,38 2,20' 'magenta:ellipse 20,20 17,10 0,360' 'white:roundrectangle 6,2 33,37 6,6')
  for n in 0 1 2 3 4 5; do
    png "$dir/m3_blk$n.png" -size 40x40 xc:none -fill "${blk[n]%%:*}" -stroke black -strokewidth 2 -draw "${blk[n]#*:}" \
      -stroke none -fill black -font "$font_bold" -pointsize 12 -gravity center -annotate +0+0 "$n"
  done
  png "$dir/m3_skip_0.png" -size 150x50 xc:none -fill 'rgb(200,160,60)' -draw 'roundrectangle 1,1 148,48 10,10'
  png "$dir/m3_skip_1.png" -size 150x50 xc:none -fill 'rgb(150,110,30)' -draw 'roundrectangle 1,1 148,48 10,10'
  crlf "$dir/Level.ini" <<'L'
[Level]
Bkgd=m3_bkgd
Cell=m3_cell
Blks=m3_blk0, m3_blk1, m3_blk2, m3_blk3, m3_blk4, m3_blk5
Board=8,8,408.0,110.0,40.0,40.0
Cost=50.0
Scaling=1
Shadow=0.05
Scale=1.35
MaxTime=60.0
Skip=834,20,150,50,m3_skip
L
}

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
