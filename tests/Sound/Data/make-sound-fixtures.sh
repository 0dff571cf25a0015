#!/usr/bin/env bash
# Writes the sound test fixtures beside this script: WAVs from sox, some of
# them damaged by byte edits, short MP3 tracks from lame and a small video
# from ffmpeg. Reruns write the same bytes.
set -euo pipefail
cd "$(dirname "$0")"
export SOURCE_DATE_EPOCH=1767225600

# tone OUT RATE BITS CHANNELS SECONDS FREQ [ENCODING]
tone() {
  sox -R -n -r "$2" -b "$3" -c "$4" -e "${7:-signed-integer}" "$1" synth "$5" sine "$6" gain -6
}

# poke FILE OFFSET HEXBYTES: overwrites bytes in place.
poke() {
  printf "$(echo "$3" | sed 's/\(..\)/\\x\1/g')" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

tone tone1k.wav 22050 16 1 0.5 1000
tone stereo8.wav 11025 8 2 0.2 440 unsigned-integer
tone deep24.wav 22050 24 1 0.1 440
tone float32.wav 22050 32 1 0.1 440 floating-point
tone twosec.wav 8000 16 1 2 300

# A canonical file has fmt at 12 (size 16) and data at 36: header 44 bytes.
head -c 11 tone1k.wav > tiny.wav
head -c 1000 tone1k.wav > cut.wav                     # data runs past the end
head -c 36 tone1k.wav > nodata.wav                    # fmt, then nothing
{ head -c 12 tone1k.wav; tail -c +37 tone1k.wav; } > nofmt.wav
cp tone1k.wav badtag.wav && poke badtag.wav 0 52494658 # "RIFX"
cp tone1k.wav rate0.wav && poke rate0.wav 24 00000000
cp tone1k.wav mulaw.wav && poke mulaw.wav 20 0700
cp tone1k.wav three.wav && poke three.wav 22 0300
# An odd-sized chunk between fmt and data: the next chunk follows at once,
# without a pad byte.
{ head -c 36 tone1k.wav; printf 'junk\x03\x00\x00\x00abc'; tail -c +37 tone1k.wav; } > oddchunk.wav
# A data size that is not a whole number of 16-bit frames.
cp tone1k.wav partial.wav && poke partial.wav 40 "$(printf '%08x' 21 | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')"
head -c 65 partial.wav > partial.tmp && mv partial.tmp partial.wav

# Music: a half-second track and a two-second 440 Hz tone.
sox -R -n -r 44100 -b 16 -c 1 short.wav synth 0.5 sine 660 gain -6
lame --quiet -m m -b 64 --cbr --noreplaygain short.wav Short.mp3
sox -R -n -r 44100 -b 16 -c 1 a440.wav synth 2 sine 440 gain -6
lame --quiet -m m -b 64 --cbr --noreplaygain a440.wav Tone440.mp3
rm -f short.wav a440.wav

# Video: 64x64 red for one second with a tone.
ffmpeg -loglevel error -y -f lavfi -i color=red:s=64x64:d=1:r=25 -f lavfi -i sine=f=440:d=1:r=44100 \
  -c:v mpeg4 -q:v 2 -pix_fmt yuv420p -c:a aac -b:a 64k -ac 1 -shortest \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 -threads 1 red.mp4

# Video whose frames shrink from 64x64 red to 32x32 blue halfway (two MPEG
# transport streams back to back), and one too wide for any texture.
mpeg2() {
  ffmpeg -loglevel error -y -f lavfi -i "color=$1:s=$2:d=0.5:r=25" -c:v mpeg2video -q:v 2 -pix_fmt yuv420p \
    -fflags +bitexact -flags:v +bitexact -map_metadata -1 -threads 1 -output_ts_offset "$3" -f mpegts "$4"
}
mpeg2 red 64x64 0 first.ts
mpeg2 blue 32x32 0.5 second.ts
cat first.ts second.ts > resize.ts
rm -f first.ts second.ts
ffmpeg -loglevel error -y -f lavfi -i color=green:s=4112x16:d=0.04:r=25 -c:v mpeg4 -q:v 2 -pix_fmt yuv420p \
  -fflags +bitexact -flags:v +bitexact -map_metadata -1 -threads 1 wide.mp4
