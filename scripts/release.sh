#!/usr/bin/env bash
# Installs what is missing and builds the named targets in the release build folder
# ($TWK_RUN_BUILD, else build-release) with $TWK_JOBS jobs (every core by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_RUN_BUILD:-$root/build-release}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWK_BUILD_TESTS=OFF
cmake --build "$build" -j "${TWK_JOBS:-$(nproc)}" --target "$@"
