#!/usr/bin/env bash
# Renders one screen of Pyrello into a PNG, offscreen, without touching real
# data: the app runs with a throw-away HOME (and XDG folders) that is removed
# afterwards.
#
#   tools/screenshot/screenshot.sh [options] OUT.png
#     --route PATH        location to open (default /discover)
#     --width W           window width in logical pixels (default 1280)
#     --height H          window height (default 800)
#     --language hu|en    interface language (default en)
#     --theme light|dark  theme (default light)
#     --scale F           device pixel ratio, e.g. 2 for a HiDPI check (default 1)
#     --binary PATH       the pyrello executable (default: build/src/pyrello,
#                         or $PYRELLO_BIN)
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
route=/discover width=1280 height=800 language=en theme=light scale=1
binary=${PYRELLO_BIN:-$here/build/src/pyrello}
out=

while [ $# -gt 0 ]; do
  case "$1" in
    --route) route=$2; shift 2 ;;
    --width) width=$2; shift 2 ;;
    --height) height=$2; shift 2 ;;
    --language) language=$2; shift 2 ;;
    --theme) theme=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done

if [ -z "$out" ]; then
  echo "usage: $0 [options] OUT.png (see --help)" >&2
  exit 2
fi
if [ ! -x "$binary" ]; then
  echo "no pyrello executable at $binary (build it first, or pass --binary)" >&2
  exit 2
fi
case "$out" in /*) ;; *) out=$PWD/$out ;; esac

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
chmod 700 "$home/runtime"

# The account settings and the session bus (for the keyring) pass through when set.
passed=()
for name in PYRELLO_OIDC_ISSUER PYRELLO_OIDC_CLIENT_ID PYRELLO_API_BASE_URL DBUS_SESSION_BUS_ADDRESS; do
  if [ -n "${!name:-}" ]; then passed+=("$name=${!name}"); fi
done

env -i \
  "${passed[@]}" \
  PATH="$PATH" \
  HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" \
  XDG_RUNTIME_DIR="$home/runtime" \
  XDG_DOCUMENTS_DIR="$home/Documents" \
  LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen \
  QT_SCALE_FACTOR="$scale" \
  "$binary" --route "$route" --screenshot "$out" --width "$width" --height "$height" \
    --language "$language" --theme "$theme" \
  2> >(grep -v "propagateSizeHints" >&2)

echo "$out"
