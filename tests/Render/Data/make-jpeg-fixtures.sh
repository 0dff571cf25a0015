#!/usr/bin/env bash
# Rebuilds the JPEG test files in jpeg/ with libjpeg-turbo's command-line
# tools: sources made here, cjpeg variants, djpeg references and jpegtran
# rewrites. The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/jpeg"
rm -f ./*.jpg ./*.ppm ./*.pgm

# A photo-like test card: smooth colour fields, a little noise and hard edges
# in brightness only, so that every way of upsampling smooth chroma agrees
# closely with djpeg's.
python3 - <<'PY'
import math
def card(w, h, grey=False):
    seed = 12345
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            n = (seed >> 16) % 13 - 6
            r = 128 + 100 * math.sin(x / 7.0) * math.cos(y / 11.0)
            g = 40 + 180 * x / max(w - 1, 1)
            b = 220 - 170 * y / max(h - 1, 1)
            r, g, b = 0.6 * r + 40, 0.6 * g + 40, 0.6 * b + 40
            if (x - w * 0.6) ** 2 + (y - h * 0.4) ** 2 < (min(w, h) * 0.25) ** 2:
                n += 45
            if (x // 5 + y // 5) % 7 == 0:
                n -= 35
            px = [max(0, min(255, int(v + n))) for v in (r, g, b)]
            row.append(px)
        rows.append(row)
    return rows
def save(name, w, h, grey=False):
    rows = card(w, h)
    with open(name, "wb") as f:
        if grey:
            f.write(b"P5\n%d %d\n255\n" % (w, h))
            for row in rows:
                f.write(bytes((299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000 for p in row))
        else:
            f.write(b"P6\n%d %d\n255\n" % (w, h))
            for row in rows:
                f.write(bytes(v for p in row for v in p))
save("card61x37.ppm", 61, 37)
save("card15x9.ppm", 15, 9)
save("card100x60.ppm", 100, 60)
save("card61x37.pgm", 61, 37, grey=True)
save("card1x1.pgm", 1, 1, grey=True)
save("card100x60.pgm", 100, 60, grey=True)
# Tall enough that every sampling mode passes many MCU rows.
save("card45x419.ppm", 45, 419)
# A colour ramp in one 4:2:0 block: the padding beyond its 8 columns differs
# from its last column, which shows where the upsampling takes its edge from.
with open("ramp8x8.ppm", "wb") as f:
    f.write(b"P6\n8 8\n255\n")
    f.write(bytes(v for y in range(8) for x in range(8) for v in (40 + 200 * x // 7, 90, 230 - 190 * x // 7)))
PY

q="-quality 85 -dct int"
cjpeg $q -sample 1x1 card61x37.ppm > s444.jpg
cjpeg $q -sample 2x1 card61x37.ppm > s422.jpg
cjpeg $q -sample 2x2 card61x37.ppm > s420.jpg
cjpeg $q -sample 1x2 card61x37.ppm > s440.jpg
cjpeg $q -sample 4x1 card61x37.ppm > s411.jpg
cjpeg $q -sample 1x4 card61x37.ppm > s1x4.jpg
cjpeg $q -sample 4x2 card61x37.ppm > s4x2.jpg
cjpeg $q card61x37.pgm > grey.jpg
cjpeg $q -sample 2x2 -restart 1 card61x37.ppm > rst-rows.jpg
cjpeg $q -sample 1x1 -restart 5B card61x37.ppm > rst-blocks.jpg
cjpeg $q -sample 2x2 -optimize card61x37.ppm > optimized.jpg
cjpeg -quality 100 -sample 1x1 card61x37.ppm > q100.jpg
cjpeg -quality 5 -baseline -sample 2x2 card61x37.ppm > q5.jpg
# Quality 5 without -baseline needs 16-bit quantisation tables.
cjpeg -quality 5 -sample 2x2 card61x37.ppm > quant16.jpg
cjpeg $q -sample 2x2 card15x9.ppm > odd15x9.jpg
cjpeg $q card1x1.pgm > grey1x1.jpg
cjpeg $q -sample 2x2 card100x60.ppm > color100x60.jpg
cjpeg $q -sample 2x2 ramp8x8.ppm > ramp8x8.jpg
cjpeg $q card100x60.pgm > grey100x60.jpg
# Tall files: the one-thread path keeps only a few MCU rows of each plane.
for s in 1x1 2x1 2x2 1x2 4x1 1x4 4x2; do
  cjpeg $q -sample $s card45x419.ppm > tall$s.jpg
done
cjpeg $q -sample 2x2 -restart 3B card45x419.ppm > tall2x2-restart.jpg
cjpeg $q -sample 1x4 -restart 1 card45x419.ppm > tall1x4-restart.jpg
cjpeg $q -progressive card61x37.ppm > progressive.jpg
cjpeg $q -arithmetic card61x37.ppm > arithmetic.jpg

for f in s444 s422 s420 s440 s411 s1x4 s4x2 rst-rows rst-blocks optimized q100 q5 odd15x9 color100x60 ramp8x8; do
  djpeg -dct int -pnm $f.jpg > $f.ref.ppm
done
for f in grey grey1x1 grey100x60; do
  djpeg -dct int -pnm $f.jpg > $f.ref.pgm
done

jpegtran -restart 2 s420.jpg > s420-restart.jpg
jpegtran -optimize s420.jpg > s420-optimized.jpg
jpegtran -restart 1B -optimize -copy none s411.jpg > s411-rewritten.jpg

rm -f card*.ppm card*.pgm ramp8x8.ppm
ls -l
