#!/bin/sh
# Runs the fuzz targets of a YORL_FUZZ build, each for SECONDS, several at
# once (YORL_JOBS, default the number of processors), on its seed corpus
# (make_seeds: the demo board and the encoders' inputs), on the real PCBoard
# files where they fit (YORL_FIXTURES_DIR, default ../shared/fixtures/real
# beside the source tree; nothing of them is copied) and on what earlier
# runs found (BUILD/fuzz/corpus/TARGET, which grows run by run).
#
#   sh fuzz/run.sh BUILD SECONDS [TARGET...]     (TARGET: adb_line, gif, ...)
#
# YORL_FUZZ_SEED=N starts libFuzzer's mutations from seed N (default: a new
# seed each run): with the same seed and corpus a run makes the same inputs
# in the same order, so a short run on a slower machine tries a part of
# what it tried on a faster one (scripts/test.sh sets it, so that a test
# run is repeatable; longer runs without it look further).
#
# A target that fails leaves its input in BUILD/fuzz/crashes/ and the run
# ends with status 1 after printing the end of its log; reproduce it with
# BUILD/fuzz/fuzz_TARGET FILE.
set -e
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: sh fuzz/run.sh BUILD SECONDS [TARGET...]" >&2
  exit 2
fi
BUILD=$1
SECONDS_EACH=$2
shift 2
JOBS=${YORL_JOBS:-$(nproc)}
FIXTURES=${YORL_FIXTURES_DIR:-../shared/fixtures/real}
FUZZ=$BUILD/fuzz
[ -x "$FUZZ/make_seeds" ] || { echo "fuzz/run.sh: no fuzz targets in $BUILD (build with -DYORL_FUZZ=ON)" >&2; exit 2; }

# The real files each target reads (folders of $FIXTURES).
fixtures_of() {
  case "$1" in
    dir_file | upload_entry | desc_lists | desc_file | dir_lst | browse) echo tsbbs ;;
    pcboard_dat) echo pcb15 ;;
  esac
}

if [ $# -eq 0 ]; then
  set -- $(cd "$FUZZ" && ls fuzz_* | sed 's/^fuzz_//')
fi
"$FUZZ/make_seeds" "$FUZZ/seeds" "$BUILD/bin/YORL.HLP" help >/dev/null
mkdir -p "$FUZZ/crashes" "$FUZZ/logs"

run_one() {
  t=$1
  mkdir -p "$FUZZ/corpus/$t"
  dirs="$FUZZ/corpus/$t"
  [ -d "$FUZZ/seeds/$t" ] && dirs="$dirs $FUZZ/seeds/$t"
  for f in $(fixtures_of "$t"); do
    [ -d "$FIXTURES/$f" ] && dirs="$dirs $FIXTURES/$f"
  done
  # The real files are read, never written: new inputs go to the first
  # folder only. -timeout: an input that takes 10 s is a hang.
  if ASAN_OPTIONS=detect_leaks=1 "$FUZZ/fuzz_$t" ${YORL_FUZZ_SEED:+-seed="$YORL_FUZZ_SEED"} \
    -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$FUZZ/crashes/$t-" $dirs >"$FUZZ/logs/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$FUZZ/logs/$t.log" | grep -o '[0-9]*$') runs, no fault"
  else
    echo "fuzz $t: FAILED (log $FUZZ/logs/$t.log)"
    tail -n 30 "$FUZZ/logs/$t.log"
    return 1
  fi
}

failed=0
running=0
pids=""
for t in "$@"; do
  [ -x "$FUZZ/fuzz_$t" ] || { echo "fuzz/run.sh: no target $t" >&2; exit 2; }
  run_one "$t" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    for p in $pids; do wait "$p" || failed=1; done
    pids=""
    running=0
  fi
done
for p in $pids; do wait "$p" || failed=1; done
exit $failed
