#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Pyrello.
# With --bench also what the benchmarks compare against (libvips' vipsthumbnail
# for the cook-log photo benchmark, zip for the account export benchmark); the
# tests never need them. With --sanitize also clang, its sanitizer runtimes and
# llvm-symbolizer, for the suite's pass under the sanitizers.
# Safe to run repeatedly: packages already present are skipped.
set -euo pipefail

packages=(
  cmake ninja-build g++ lld ccache pkg-config
  qt6-base-dev qt6-svg-dev qt6-httpserver-dev qt6-l10n-tools qt6-translations-l10n
  qt6-image-formats-plugins qcoro-qt6-dev
  libsqlite3-dev nlohmann-json3-dev libfontconfig-dev
  zlib1g-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libssl-dev libcjose-dev libjansson-dev libjpeg62-turbo-dev libexif-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-daemon dbus-x11 fonts-dejavu-core fonts-inter libxtst-dev xdotool
  nodejs python3
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libvips-tools zip)
fi
if [[ "${1:-}" == "--sanitize" ]]; then
  packages+=(clang libclang-rt-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
