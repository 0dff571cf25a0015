#!/usr/bin/env bash
# Rebuilds the texture test files in texture/: ETC1 KTX files (etc1tool)
# with their reference decodes (etc1tool --decode), and WebP files (cwebp,
# img2webp) with theirs (dwebp). DDS, PVR and damaged files are written by
# the tests themselves. The results are committed; run this only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
out="$here/texture"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out"
mkdir -p "$out"

png24() { local o=$1; shift; convert "$@" -define png:exclude-chunks=date,time +set date:create +set date:modify "PNG24:$o"; }
png32() { local o=$1; shift; convert "$@" -define png:exclude-chunks=date,time +set date:create +set date:modify "PNG32:$o"; }

# ETC1: a 16 x 16 colour card with three levels (box reduction), each level's
# decode as its reference.
png24 "$tmp/etc0.png" -size 16x16 gradient:'rgb(255,32,0)-rgb(0,64,255)' \
  \( -size 16x16 gradient:black-'rgb(0,200,0)' -rotate 90 \) -compose plus -composite
png24 "$tmp/etc1.png" "$tmp/etc0.png" -filter box -resize 8x8
png24 "$tmp/etc2.png" "$tmp/etc0.png" -filter box -resize 4x4
python3 "$top/tools/etc1-ktx.py" "$out/etc16.ktx" "$tmp/etc0.png" "$tmp/etc1.png" "$tmp/etc2.png"
for i in 0 1 2; do
  etc1tool "$tmp/etc$i.png" --encode -o "$tmp/etc$i.pkm" >/dev/null
  etc1tool "$tmp/etc$i.pkm" --decode -o "$tmp/ref$i.png" >/dev/null
  png24 "$out/etc16-level$i.ref.png" "$tmp/ref$i.png"
done

# WebP: an opaque 300 x 200 picture, a picture with alpha, a grey gradient for
# the "_b." rule (all lossless, so the decode is the source), an animation.
png24 "$tmp/opaque.png" -size 300x200 gradient:'rgb(200,30,10)-rgb(10,60,220)'
cwebp -quiet -lossless -exact "$tmp/opaque.png" -o "$out/opaque300x200.wep"
png32 "$tmp/alpha.png" -size 10x6 gradient:'rgba(255,0,0,1.0)-rgba(0,0,255,0.25)'
cwebp -quiet -lossless -exact "$tmp/alpha.png" -o "$out/alpha10x6.wep"
png24 "$tmp/glow.png" -size 16x4 gradient:white-black -rotate 90 -resize '16x4!'
cwebp -quiet -lossless -exact "$tmp/glow.png" -o "$out/Glow_b.wep"
for f in opaque300x200 alpha10x6 Glow_b; do
  dwebp -quiet "$out/$f.wep" -pam -o "$tmp/$f.pam"
  convert "$tmp/$f.pam" -define png:exclude-chunks=date,time +set date:create +set date:modify "PNG32:$out/$f.ref.png"
done
png24 "$tmp/frame0.png" -size 8x8 xc:red
png24 "$tmp/frame1.png" -size 8x8 xc:blue
img2webp -lossless "$tmp/frame0.png" "$tmp/frame1.png" -o "$out/animated.wep"
