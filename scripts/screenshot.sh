#!/usr/bin/env bash
# Remakes docs/window.png, the README's picture of the main window: builds the programs, opens
# the bundled example drawings on a private X server with a 1366 × 768 screen and writes the
# window as it shows them to a PNG. A fresh per-user folder is used, so no saved settings,
# stock or log of yours are read or touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_RUN_BUILD:-$root/build-release}"

bash "$root/scripts/release.sh" tarnwick_shot

appdata=$(mktemp -d)
trap 'rm -rf "$appdata"' EXIT
mkdir -p "$root/docs"
APPDATA="$appdata" xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" \
  "$build/app/tarnwick_shot" "$root/docs/window.png" \
  "$root/examples/plates.dxf" "$root/examples/brackets.svg"
echo "The window's picture was written to $root/docs/window.png"
