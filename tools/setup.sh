#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake g++ pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libsdl2-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libopenal1 libmpg123-dev
  libssl-dev openssl
  libzip-dev zlib1g-dev zip unzip
  libpugixml-dev
  libpng-dev libwebp-dev libjpeg-turbo-progs libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core
  libsquish-dev
  glslang-tools
  imagemagick sox lame libsox-fmt-mp3 ffmpeg webp etc1tool python3
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  xvfb xdotool xauth x11-utils xfonts-base
  libdw-dev lldb
  libbullet-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
