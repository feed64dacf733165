#!/usr/bin/env bash
# The SIGKILL test of `rooftop sim` on a real prefs file, a few hundred rounds (the test suite
# runs a dozen). Each round: a race with its stage end, the loot with three chest taps, killed
# shortly after the round's first write (one round in ten at any moment); the saved progress must
# read back with every key old or new, and a game started afterwards leaves no temp file.
#
#   scripts/killtest.sh [ROUNDS]     (default 300; uses build/release, building it when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-300}
BUILD=${KILLTEST_BUILD:-build/release}
[ -f "$BUILD/build.ninja" ] || cmake --preset release
cmake --build "$BUILD" --target rooftop test_reliability
ROOFTOP_KILLS=$ROUNDS ROOFTOP_BIN="$BUILD/app/rooftop" \
  "$BUILD/tests/test_reliability" --gtest_filter='SimKill.*'
