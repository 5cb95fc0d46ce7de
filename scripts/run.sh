#!/usr/bin/env bash
# Sets up the machine, builds the release programs and opens Tarnwick Nest's window with the
# drawings named on the command line, or with the bundled example drawings when none are named:
#   bash scripts/run.sh [DRAWING...]
# Where there is no display there is no window: the script says so and runs the command-line
# roll nester on an example drawing instead, taking its arguments as before:
#   bash scripts/run.sh [IN.svg [OUT.svg [SECONDS]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_RUN_BUILD:-$root/build-release}"

bash "$root/scripts/release.sh" tarnwick_nest tw_nest tw_raster

roll_nester() {
  local input="${1:-$root/examples/roll_parts.svg}"
  local output="${2:-$build/nested.svg}"
  local seconds="${3:-10}"
  "$build/cli/tw_nest" "$input" "$output" "$seconds"
  echo "The nested layout was written to $output"
}

if [ -z "${DISPLAY:-}" ]; then
  echo "No display, so no window: running the command-line roll nester on an example instead."
  roll_nester "$@"
  exit 0
fi

if [ $# -eq 0 ]; then
  set -- "$root/examples/plates.dxf" "$root/examples/brackets.svg"
fi
status=0
"$build/app/tarnwick_nest" "$@" || status=$?
if [ "$status" -eq 2 ]; then
  # The display named could not be reached; the program has said so in one line.
  roll_nester
  exit 0
fi
exit "$status"
