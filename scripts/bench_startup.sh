#!/bin/sh
# Start-up benchmark: the instructions yorl executes from its start to the
# first Area Manager frame, on a board of one conference with 500 areas,
# measured with callgrind, and their ratio to the target of 3.5 million.
#
# What is counted: the whole run of a headless key script that holds only
# SNAP. The program starts, loads the configuration, PCBoard's conferences
# and the area list of 500 records, draws the Area Manager and waits for its
# first key; the script answers with the snapshot and is then used up, so the
# program writes its final dump and ends with status 99 without saving
# anything. The count therefore covers the dynamic loader and C++ runtime
# start, everything up to the first frame, and the two dump writes after it
# (a few thousand instructions); no shutdown work is included.
#
# sh scripts/bench_startup.sh        (YORL_BUILD_DIR=dir to build elsewhere
#                                     than build-bench/)
# Not part of the test suite.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${YORL_BUILD_DIR:-build-bench}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
TARGET=3500000

sh scripts/deps.sh build test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=OFF \
  -DYORL_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target yorl mkdemo >/dev/null

WORK=$(mktemp -d /tmp/yorl-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/tools/mkdemo" --areas 500 "$WORK/board"
printf 'SNAP\n' >"$WORK/keys"

set +e
(
  cd "$WORK/board/YORL" &&
    env -i PATH=/usr/bin:/bin HOME="$WORK" TERM=xterm \
      YORL_CONSOLE=headless YORL_KEYS="$WORK/keys" YORL_SCREEN_DUMP="$WORK/dump" \
      YORL_CLOCK="2026-12-19 10:30:00" YORL_DRIVES="C=$WORK/board" \
      YORL_DIR='C:\YORL' PCBDAT='C:\PCB\PCBOARD.DAT' \
      valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" \
      "$BUILD/bin/yorl" 2>"$WORK/valgrind.log"
)
status=$?
set -e
if [ "$status" != 99 ]; then
  echo "bench_startup: yorl ended with status $status, not 99 (the used-up key script)" >&2
  cat "$WORK/valgrind.log" >&2
  exit 1
fi
if ! grep -q "Area Manager" "$WORK/dump"; then
  echo "bench_startup: the first frame is not the Area Manager" >&2
  exit 1
fi
INSTR=$(awk '/^(summary|totals):/ { print $2; exit }' "$WORK/callgrind.out")
if [ -z "$INSTR" ]; then
  echo "bench_startup: no instruction count in the callgrind output" >&2
  exit 1
fi
echo "start-up to the first Area Manager frame, 500 areas"
echo "instructions: $INSTR"
echo "target:       $TARGET"
awk -v n="$INSTR" -v t="$TARGET" 'BEGIN { printf "ratio:        %.3f of the target\n", n / t }'
