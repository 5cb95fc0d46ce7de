#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings
# are errors) and runs every test, the display tests under Xvfb included. Before the tests it
# builds two release builds, one with GCC and one with clang, warnings as errors as well: the
# optimiser's and the other compiler's warnings are ones the sanitizer build never sees. They
# are built, not run. Arguments go to ctest; a run given any (a chosen few tests) skips the
# release builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TWK_TEST_BUILD:-$root/build-test}"
jobs="${TWK_JOBS:-$(nproc)}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWK_SANITIZE=ON -DTWK_WERROR=ON
cmake --build "$build" -j "$jobs"

release_build() {  # release_build DIR C-COMPILER C++-COMPILER
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWK_WERROR=ON \
    -DCMAKE_C_COMPILER="$2" -DCMAKE_CXX_COMPILER="$3" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
  cmake --build "$1" -j "$jobs"
}
if [ $# -eq 0 ]; then
  release_build "$root/build-release-gcc" gcc g++
  release_build "$root/build-release-clang" clang clang++
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
