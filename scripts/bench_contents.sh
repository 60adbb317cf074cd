#!/bin/sh
# Same Contents benchmark: yorl's duplicate finder with the Same Contents
# method over the whole conference of the speed board (F9, every file a
# reference as far as the reference list holds them), against sha256sum
# over the files the method must read: those whose size a reference file
# shares (a reference's own file only when another file has its size).
# Then the same scan again, which must read no file contents (HASHES.DAT
# holds the digests).
#
# The board: speed_board contents (one conference of 100 areas of 3000
# files of 4-64 KB of random bytes, every 50th file of the first area
# copied into every other area under another name; about 10 GB). It is
# made once in BOARD_DIR (default /tmp/yorl-speed-contents) and kept for
# the next run; delete it to make it anew. The files stay in the page
# cache between the runs when memory allows, for yorl and sha256sum alike.
#
# sh scripts/bench_contents.sh [AREAS FILES]   (default 100 3000)
# Not part of the test suite.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${YORL_BUILD_DIR:-build-bench}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
AREAS=${1:-100}
FILES=${2:-3000}
BOARD=${BOARD_DIR:-/tmp/yorl-speed-contents}

sh scripts/deps.sh build test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=OFF \
  -DYORL_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${YORL_JOBS:-$(nproc)}" --target yorl speed_board >/dev/null

if [ ! -f "$BOARD/.made-$AREAS-$FILES" ]; then
  rm -rf "$BOARD"
  echo "writing the board ($AREAS areas of $FILES files) into $BOARD..."
  "$BUILD/bench/speed_board" contents "$BOARD" --areas "$AREAS" --files "$FILES"
  touch "$BOARD/.made-$AREAS-$FILES"
fi
WORK=$(mktemp -d /tmp/yorl-bench-contents-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

now() { date +%s.%N; }

# The files the method reads: the reference list holds the first 3000 file
# entries of the conference, which on the speed board are the files of the
# first area (F000....BIN); a file is read when a reference has its size
# and at least one other file has it too (a reference alone with its size
# is never read).
find "$BOARD/PCB/DL" -type f -name '*.BIN' -printf '%s %p\n' >"$WORK/sizes"
awk '
  { size[NR] = $1; path[NR] = $2; n[$1]++
    if ($2 ~ /\/F000[0-9]+\.BIN$/) rs[$1] = 1 }
  END { for (i = 1; i <= NR; i++) if ((size[i] in rs) && n[size[i]] >= 2) print path[i] }
' "$WORK/sizes" >"$WORK/shared"
COUNT=$(wc -l <"$WORK/shared")
BYTES=$(xargs -d '\n' stat -c %s <"$WORK/shared" | awk '{ t += $1 } END { print t + 0 }')

yorl_run() {
  printf '%s\n' "F9 DOWN DOWN DOWN DOWN ENTER WAIT ESC ESC" >"$WORK/keys"
  t0=$(now)
  (
    cd "$BOARD/YORL" &&
      env -i PATH=/usr/bin:/bin HOME="$WORK" TERM=xterm \
        YORL_CONSOLE=headless YORL_KEYS="$WORK/keys" YORL_SCREEN_DUMP="$WORK/dump" \
        YORL_DRIVES="C=$BOARD" YORL_DIR='C:\YORL' PCBDAT='C:\PCB\PCBOARD.DAT' \
        "$BUILD/bin/yorl" >/dev/null 2>&1
  ) || true
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }'
}

# The demo's YORL.CFG starts on Exact Match; F9 then four steps down is
# Same Contents, and the method is remembered, so it is put back each time.
reset_cfg() { printf '\000' | dd of="$BOARD/YORL/YORL.CFG" bs=1 seek=204 conv=notrunc 2>/dev/null; }

# Warm the page cache the same way for both sides.
xargs -d '\n' cat <"$WORK/shared" >/dev/null
t0=$(now)
xargs -d '\n' sha256sum <"$WORK/shared" >/dev/null
t1=$(now)
SHA=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }')

rm -f "$BOARD/YORL/HASHES.DAT"
reset_cfg
FIRST=$(yorl_run)
FIRST_LINE=$(grep -a "Contents compared" "$BOARD/YORL/YORL.TMP" | tr -d '\r')
PAIRS=$(grep -ac -- ' --- ' "$BOARD/YORL/YORL.TMP" || true)
reset_cfg
SECOND=$(yorl_run)
SECOND_LINE=$(grep -a "Contents compared" "$BOARD/YORL/YORL.TMP" | tr -d '\r')

echo "Same Contents over $AREAS areas of $FILES files"
echo "files whose size a reference shares: $COUNT ($BYTES bytes)"
echo "yorl, first run:   $FIRST_LINE ($PAIRS pairs)"
echo "yorl, second run:  $SECOND_LINE"
printf 'sha256sum over those files: %8.3f s\n' "$SHA"
printf 'yorl, first run:            %8.3f s\n' "$FIRST"
printf 'yorl, second run:           %8.3f s\n' "$SECOND"
awk -v f="$FIRST" -v s="$SECOND" -v b="$SHA" 'BEGIN {
  printf "ratio, first run: %.3f (yorl / sha256sum; target at most 1.5)\n", f / b
  printf "ratio, second run: %.3f\n", s / b }'
case "$SECOND_LINE" in
  *" 0 read (0 bytes)"*) echo "second run: no file contents read" ;;
  *) echo "bench_contents: the second run read file contents" >&2; exit 1 ;;
esac
