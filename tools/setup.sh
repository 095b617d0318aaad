#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libepoxy-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgles2 mesa-utils-bin
  libcairo2-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev openssl
  libvorbis-dev libmp3lame-dev libjpeg-dev libpng-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The speech service's client for captions read aloud: loaded at run time (the game runs
  # without it); its header lets the build check the values the loader passes.
  libspeechd-dev
  clang
  xdg-utils
  desktop-file-utils appstream lintian
  fonts-comfortaa fonts-bebas-neue fonts-ebgaramond fonts-dejavu-core fonts-league-spartan
)

# The cloud service's PostgreSQL tests start a throw-away server from this; without it they
# skip and say so, so a machine that cannot have it still builds and tests.
optional=(postgresql)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_optional=()
for p in "${optional[@]}"; do installed "$p" || missing_optional+=("$p"); done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing_optional[@]}" ||
    echo "setup: could not install ${missing_optional[*]}; the tests that need them will skip"
fi
