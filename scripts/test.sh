#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings
# are errors) and runs every test, the display tests under Xvfb included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_TEST_BUILD:-$root/build-test}"
jobs="${TWK_JOBS:-$(nproc)}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWK_SANITIZE=ON -DTWK_WERROR=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
