#!/usr/bin/env bash
# The SIGKILL test of `rooftop sim` on a real prefs file, a few hundred rounds (the test suite
# runs a dozen). Each round: a race with its stage end, the loot with three chest taps, killed
# inside a randomly chosen save write of the round (the runs trace their writes and hold a few ms
# at each step of one, so the kill can land there; one round in ten is killed at any moment). The
# saved progress must read back with every key old or new, no temp file may be left outside a
# write, and a game started afterwards leaves none. The last line counts where the kills landed.
#
#   scripts/killtest.sh [ROUNDS]     (default 300; uses build/release, building it when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-300}
BUILD=${KILLTEST_BUILD:-build/release}
[ -f "$BUILD/build.ninja" ] || cmake --preset release
cmake --build "$BUILD" --target rooftop test_reliability
ROOFTOP_KILLS=$ROUNDS ROOFTOP_BIN="$BUILD/app/rooftop" \
  "$BUILD/tests/test_reliability" --gtest_filter='*SimKill.*'
