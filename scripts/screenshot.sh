#!/usr/bin/env bash
# Remakes the README's pictures: docs/window.png, the main window as it opens the bundled example
# drawings, and docs/sheet.png, the first sheet after nesting a dozen pieces of each of them for
# 10 seconds; also writes a picture of the parts overview of a twelve-part job into the build
# folder. Everything runs on a private X server with a 1366 × 768 screen and a fresh per-user
# folder, so no saved settings, stock or log of yours are read or touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_RUN_BUILD:-$root/build-release}"

bash "$root/scripts/release.sh" tarnwick_shot tarnwick_view_shot

appdata=$(mktemp -d)
trap 'rm -rf "$appdata"' EXIT
mkdir -p "$root/docs"
APPDATA="$appdata" bash "$root/scripts/with-xvfb.sh" 1366x768x24 \
  "$build/app/tarnwick_shot" "$root/docs/window.png" \
  "$root/examples/plates.dxf" "$root/examples/brackets.svg"
APPDATA="$appdata" bash "$root/scripts/with-xvfb.sh" 1366x768x24 \
  "$build/app/tarnwick_view_shot" "$root/docs/sheet.png" "$build/overview.png" 10 \
  "$root/examples/plates.dxf" "$root/examples/brackets.svg"
echo "The window's pictures were written to $root/docs/window.png and $root/docs/sheet.png"
echo "The parts overview's picture was written to $build/overview.png"
