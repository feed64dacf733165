#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them.
#
#   scripts/fuzz.sh [-j JOBS] [SECONDS] [TARGET...]     TARGET: scene_loader scene_structure prefs_reader sim_script (default: all)
#
# JOBS: parallel compile jobs for the fuzz build (default FUZZ_JOBS, else every core, as CI's own
# machine wants it; pass -j4 on a shared machine).
# SECONDS per target (default 600). Targets run side by side, one process each; FUZZ_FORK=N runs
# each with N worker processes instead. The working corpus grows in build/fuzz/corpus/<target>
# (seeded from fuzz/seeds, content/ and the tests' JSON files). A crash input is copied to
# fuzz/regressions/<target>/ and the script fails: commit the file; the reliability tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${FUZZ_JOBS:-$(nproc)}
if [ "${1:-}" = -j ]; then JOBS=${2:?"-j needs a job count"}; shift 2
elif [[ "${1:-}" == -j* ]]; then JOBS=${1#-j}; shift
fi
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: the job count must be a positive number, not '$JOBS'"; exit 2; }
SECONDS_PER=${1:-600}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(scene_loader scene_structure prefs_reader sim_script)
BUILD=${FUZZ_BUILD:-$ROOT/build/fuzz}
FORK=${FUZZ_FORK:-0}

if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROOFTOP_FUZZ=ON -DROOFTOP_TESTS=OFF -DROOFTOP_BENCH=OFF -DROOFTOP_WINDOW=OFF >/dev/null
fi
cmake --build "$BUILD" --target fuzz_all -j "$JOBS"

# Seeds beyond fuzz/seeds: every JSON file of the content and the tests for the scene loader,
# the tests' scripts for the script reader.
seed_dir() {
  local t=$1 d="$BUILD/seeds/$1"
  rm -rf "$d" && mkdir -p "$d"
  cp "$ROOT/fuzz/seeds/$t/"* "$d/" 2>/dev/null || true
  cp "$ROOT/fuzz/regressions/$t/"* "$d/" 2>/dev/null || true
  local n=0
  case $t in
    scene_loader) find "$ROOT/content" "$ROOT/tests" -name '*.json' -size -512k 2>/dev/null ;;
    sim_script) grep -rl --include='*.json' '"actions"' "$ROOT/tests" "$ROOT/content" 2>/dev/null ;;
    prefs_reader) grep -rl --include='*.json' '"ints"' "$ROOT/tests" 2>/dev/null ;;
  esac | while read -r f; do n=$((n + 1)); cp "$f" "$d/seed-$n-$(basename "$f")"; done
  echo "$d"
}

status=0
pids=()
for t in "${TARGETS[@]}"; do
  bin="$BUILD/fuzz/fuzz_$t"
  corpus="$BUILD/corpus/$t"
  art="$BUILD/artifacts/$t"
  rm -rf "$art" && mkdir -p "$corpus" "$art"  # earlier finds are in fuzz/regressions already
  seeds=$(seed_dir "$t")
  args=(-max_total_time="$SECONDS_PER" -dict="$ROOT/fuzz/json.dict" -artifact_prefix="$art/" -print_final_stats=1
        -rss_limit_mb=2048 -timeout=10)
  [ "$FORK" -gt 0 ] && args+=(-fork="$FORK" -ignore_crashes=1)
  echo "fuzz: $t for ${SECONDS_PER}s"
  ( ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 "$bin" "${args[@]}" "$corpus" "$seeds" \
      >"$BUILD/$t.log" 2>&1 ) &
  pids+=($!)
done

for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  if wait "${pids[$i]}"; then rc=0; else rc=$?; fi
  art="$BUILD/artifacts/$t"
  found=$(find "$art" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null)
  # Single process: its final stats; fork mode: the last progress line ("#123456 ...").
  runs=$(awk '/stat::number_of_executed_units/ {n += $2} /^#[0-9]+/ {last = substr($1, 2)} END {print (n ? n : last + 0)}' "$BUILD/$t.log")
  cov=$(grep -o 'cov: [0-9]*' "$BUILD/$t.log" | tail -1 || true)
  echo "fuzz: $t: exit $rc, $runs runs, $cov, corpus $(ls "$BUILD/corpus/$t" | wc -l) files"
  if [ -n "$found" ] || [ "$rc" -ne 0 ]; then
    status=1
    grep -E 'ERROR|SUMMARY|terminate|what\(\)' "$BUILD/$t.log" | head -5 || true
    for f in $found; do
      cp "$f" "$ROOT/fuzz/regressions/$t/"
      echo "fuzz: $t: saved fuzz/regressions/$t/$(basename "$f")"
    done
    [ -z "$found" ] && tail -20 "$BUILD/$t.log"
  fi
done
exit $status
