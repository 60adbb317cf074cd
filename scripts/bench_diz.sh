#!/bin/sh
# DIZ import benchmark: yorl's import of the descriptions of an area of 3000
# ZIP archives (ALT-F3 in the Area Manager, every archive read in the
# program), against bsdtar run once per archive to print its FILE_ID.DIZ
# (`bsdtar -xOf ARCHIVE FILE_ID.DIZ`), on the same files in the same run.
#
# The board: speed_board diz (one conference, one area of N stored ZIPs
# listed with empty descriptions). The import is timed as a whole yorl run
# (start, import, saving the area and writing its DIR file, exit) less a run
# that only starts and leaves; each figure is the median of three runs, each
# on a fresh copy of the board. Prints the times and the ratio; the target
# is at most 2.
#
# sh scripts/bench_diz.sh [FILES]      (default 3000; YORL_BUILD_DIR=dir to
#                                       build elsewhere than build-bench/)
# Not part of the test suite.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${YORL_BUILD_DIR:-build-bench}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
FILES=${1:-3000}

sh scripts/deps.sh build test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=OFF \
  -DYORL_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${YORL_JOBS:-$(nproc)}" --target yorl speed_board >/dev/null

WORK=$(mktemp -d /tmp/yorl-bench-diz-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bench/speed_board" diz "$WORK/board" --files "$FILES"
DL=$(ls -d "$WORK"/board/PCB/DL/*/ | head -n 1)

now() { date +%s.%N; }
median3() { printf '%s\n%s\n%s\n' "$1" "$2" "$3" | sort -g | sed -n 2p; }

# One yorl run on a fresh copy of the board with the key script given; the
# seconds it took.
yorl_run() {
  rm -rf "$WORK/run"
  cp -a "$WORK/board" "$WORK/run"
  printf '%s\n' "$1" >"$WORK/keys"
  t0=$(now)
  (
    cd "$WORK/run/YORL" &&
      env -i PATH=/usr/bin:/bin HOME="$WORK" TERM=xterm \
        YORL_CONSOLE=headless YORL_KEYS="$WORK/keys" YORL_SCREEN_DUMP="$WORK/dump" \
        YORL_POPUP_LOG="$WORK/popups" YORL_DRIVES="C=$WORK/run" \
        YORL_DIR='C:\YORL' PCBDAT='C:\PCB\PCBOARD.DAT' "$BUILD/bin/yorl" >/dev/null 2>&1
  ) || true
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }'
}

bsdtar_run() {
  t0=$(now)
  for f in "$DL"*.ZIP; do bsdtar -xOf "$f" FILE_ID.DIZ >/dev/null; done
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }'
}

rm -f "$WORK/popups"
i1=$(yorl_run 'ALT-F3 "y" WAIT ESC')
grep -q "Descriptions added: $FILES" "$WORK/popups" || {
  echo "bench_diz: the import did not add $FILES descriptions:" >&2
  cat "$WORK/popups" >&2
  exit 1
}
i2=$(yorl_run 'ALT-F3 "y" WAIT ESC')
i3=$(yorl_run 'ALT-F3 "y" WAIT ESC')
p1=$(yorl_run 'ESC')
p2=$(yorl_run 'ESC')
p3=$(yorl_run 'ESC')
b1=$(bsdtar_run)
b2=$(bsdtar_run)
b3=$(bsdtar_run)
IMPORT_RUN=$(median3 "$i1" "$i2" "$i3")
PLAIN_RUN=$(median3 "$p1" "$p2" "$p3")
BSDTAR=$(median3 "$b1" "$b2" "$b3")
IMPORT=$(awk -v a="$PLAIN_RUN" -v b="$IMPORT_RUN" 'BEGIN { printf "%.6f\n", b - a }')
echo "DIZ import of $FILES ZIP archives (one area)"
printf 'yorl run with the import:   %8.3f s\n' "$IMPORT_RUN"
printf 'yorl run without:           %8.3f s\n' "$PLAIN_RUN"
printf 'the import:                 %8.3f s\n' "$IMPORT"
printf 'bsdtar -xOf, once per file: %8.3f s\n' "$BSDTAR"
awk -v i="$IMPORT" -v r="$IMPORT_RUN" -v b="$BSDTAR" 'BEGIN {
  printf "ratio: %.3f (the import / bsdtar; target at most 2)\n", i / b
  printf "ratio of the whole run: %.3f\n", r / b }'
