#!/bin/sh
# The jobs that touch a whole board, timed end to end through the real
# program (headless, keys from a script) on a board of 500 areas of 3000
# entries each, every one against a plain tool doing the same reading or
# writing in the same run. Runs alternate between the program and its
# baseline; each figure is the median of the runs, and the ratio is the
# program's median over the baseline's.
#
#   dir     DIR files of every area (`yorl /X` with every area flagged)
#           against `cat` of the same bytes into new files, then `sync`;
#           on the board's disk and on a tmpfs board (/dev/shm)
#   dup     the Area Manager's F9 duplicate finder, each match method,
#           against one `cat` pass over the databases
#   search  ALT-S over the conference (a name found in 112 areas, and a text
#           found nowhere) against `grep -ci` of the databases into a file
#   load    opening the first area (3000 entries, its 3000 files on disk,
#           loaded with the disk check) and leaving it (the save), against
#           a raw read and write of its database with the same syncs; the
#           run that only starts and leaves is taken off
#
# sh bench/board_bench.sh [JOB...]       (all jobs when none is named)
#   YORL_BENCH_DIR   where the board goes (default: a new folder in /var/tmp)
#   YORL_BENCH_RUNS  pairs of runs per figure (default 5)
#   YORL_BUILD_DIR   build folder (default build-bench/)
#   YORL_JOBS        parallel build jobs (default: every core)
#   YORL_BENCH_BIN   the yorl to time (default: the one built here), to
#                    compare two versions on the same board
# Not part of the test suite; needs about 1.3 GB of disk and of /dev/shm.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
sh scripts/deps.sh build
BUILD=${YORL_BUILD_DIR:-build-bench}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
RUNS=${YORL_BENCH_RUNS:-5}
JOBS=${*:-dir dup search load}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=OFF \
  -DYORL_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${YORL_JOBS:-$(nproc)}" --target yorl mkdemo >/dev/null
YORL=${YORL_BENCH_BIN:-$BUILD/bin/yorl}

WORK=${YORL_BENCH_DIR:-$(mktemp -d /var/tmp/yorl-board-XXXXXX)}
SHM=""
cleanup() {
  [ -z "$YORL_BENCH_DIR" ] && rm -rf "$WORK"
  [ -n "$SHM" ] && rm -rf "$SHM"
  return 0
}
trap cleanup EXIT
mkdir -p "$WORK"

now_ns() { date +%s%N; }

# make_board DIR: the board, and beside it the area list with every area
# flagged for its DIR file and the pristine set-up to restore between runs.
make_board() {
  if [ -f "$1/keep/AREAS.FLAGGED" ] && [ -f "$1/board/YORL/MAIN/AREAS.LST" ]; then
    return 0
  fi
  if [ ! -f "$1/keep/AREAS.LST" ]; then
    echo "writing the board of 500 areas x 3000 entries into $1/board ..."
    "$BUILD/tools/mkdemo" --force --areas 500 --entries 3000 "$1/board" >/dev/null
  fi
  # The set-up as written, restored before every run (a run changes
  # YORL.CFG: the method list starts on the method used last).
  mkdir -p "$1/keep"
  cp "$1/board/YORL/MAIN/AREAS.LST" "$1/keep/AREAS.LST"
  cp "$1/board/YORL/YORL.CFG" "$1/keep/YORL.CFG"
  cp "$1/board/YORL/MAIN/AREAS.LST" "$1/keep/AREAS.FLAGGED"
  # The update flag is byte 248 of each 250-byte record: -1 asks for the
  # area's DIR file.
  i=0
  while [ $i -lt 500 ]; do
    printf '\377' | dd of="$1/keep/AREAS.FLAGGED" bs=1 seek=$((i * 250 + 248)) conv=notrunc \
      status=none
    i=$((i + 1))
  done
}

# yorl_run BOARD KEYS [ARG...]: one headless run of the program; prints
# nothing, fails on an exit status other than the normal end (1).
yorl_run() {
  b=$1
  printf '%s\n' "$2" >"$b/../keys"
  shift 2
  set +e
  (cd "$b/YORL" && env -i PATH=/usr/bin:/bin HOME="$b/.." TERM=xterm \
    YORL_CONSOLE=headless YORL_KEYS="$b/../keys" YORL_SCREEN_DUMP="$b/../dump" \
    YORL_DRIVES="C=$b" YORL_DIR='C:\YORL' PCBDAT='C:\PCB\PCBOARD.DAT' "$YORL" "$@" \
    >/dev/null 2>"$b/../stderr")
  status=$?
  set -e
  if [ "$status" != 1 ]; then
    echo "board_bench: yorl ended with status $status" >&2
    cat "$b/../stderr" >&2
    exit 1
  fi
}

restore() {
  cp "$1/keep/${2:-AREAS.LST}" "$1/board/YORL/MAIN/AREAS.LST"
  cp "$1/keep/YORL.CFG" "$1/board/YORL/YORL.CFG"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# report LABEL OURS_FILE BASE_FILE TARGET: the medians (ns) and the ratio.
report() {
  o=$(median <"$2")
  p=$(median <"$3")
  awk -v l="$1" -v o="$o" -v p="$p" -v t="$4" 'BEGIN {
    printf "%-44s %9.1f ms  baseline %9.1f ms  ratio %6.2f  (target %s)\n",
      l, o / 1e6, p / 1e6, o / p, t }'
}

job_dir() {
  d=$1
  label=$2
  target=$3
  b="$d/board"
  out="$d/cat-out"
  : >"$d/ours"
  : >"$d/base"
  r=0
  while [ $r -lt "$RUNS" ]; do
    restore "$d" AREAS.FLAGGED
    sync
    t0=$(now_ns)
    yorl_run "$b" "ESC" /X
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/ours"
    rm -rf "$out"
    mkdir "$out"
    sync
    t0=$(now_ns)
    for f in "$b"/PCB/GEN/DIR[0-9]*; do cat "$f" >"$out/${f##*/}"; done
    sync
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/base"
    r=$((r + 1))
  done
  rm -rf "$out"
  restore "$d"
  report "DIR files of 500 areas, $label" "$d/ours" "$d/base" "$target"
}

cat_pass() {
  t0=$(now_ns)
  cat "$1"/board/YORL/MAIN/DIR*.ADB >/dev/null
  t1=$(now_ns)
  echo $((t1 - t0))
}

job_dup() {
  d=$1
  m=0
  for name in "Exact Match" "Filename Match" "Version Match" "Fuzzy Match"; do
    downs=""
    k=0
    while [ $k -lt $m ]; do
      downs="$downs DOWN"
      k=$((k + 1))
    done
    : >"$d/ours"
    : >"$d/base"
    r=0
    while [ $r -lt "$RUNS" ]; do
      restore "$d"
      t0=$(now_ns)
      yorl_run "$d/board" "F9$downs ENTER WAIT ESC WAIT ESC"
      t1=$(now_ns)
      if ! sed -n 3p "$d/board/YORL/YORL.TMP" | grep -q "using the $name method"; then
        echo "board_bench: the run did not use the $name method" >&2
        exit 1
      fi
      echo $((t1 - t0)) >>"$d/ours"
      cat_pass "$d" >>"$d/base"
      r=$((r + 1))
    done
    report "duplicate finder, $name" "$d/ours" "$d/base" "5 or less"
    m=$((m + 1))
  done
  restore "$d"
}

job_search() {
  d=$1
  for text in xwev3 zz9zz; do
    : >"$d/ours"
    : >"$d/base"
    r=0
    while [ $r -lt "$RUNS" ]; do
      restore "$d"
      t0=$(now_ns)
      yorl_run "$d/board" "ALT-S \"$text\" ENTER WAIT ESC WAIT ESC"
      t1=$(now_ns)
      echo $((t1 - t0)) >>"$d/ours"
      t0=$(now_ns)
      grep -ci "$text" "$d"/board/YORL/MAIN/DIR*.ADB >"$d/grep-out" || true
      t1=$(now_ns)
      echo $((t1 - t0)) >>"$d/base"
      r=$((r + 1))
    done
    report "search for \"$text\" over 500 areas" "$d/ours" "$d/base" "2 or less"
  done
  restore "$d"
}

job_load() {
  d=$1
  db="$d/board/YORL/MAIN/DIR0000.ADB"
  loads=5
  keys=""
  k=0
  while [ $k -lt $loads ]; do
    keys="$keys ENTER WAIT ESC WAIT"
    k=$((k + 1))
  done
  : >"$d/ours"
  : >"$d/base"
  r=0
  while [ $r -lt "$RUNS" ]; do
    restore "$d"
    t0=$(now_ns)
    yorl_run "$d/board" "ESC"
    t1=$(now_ns)
    restore "$d"
    t2=$(now_ns)
    yorl_run "$d/board" "$keys ESC"
    t3=$(now_ns)
    echo $(((t3 - t2 - (t1 - t0)) / loads)) >>"$d/ours"
    t0=$(now_ns)
    cat "$db" >"$d/copy.tmp"
    sync "$d/copy.tmp"
    mv "$d/copy.tmp" "$d/copy.adb"
    sync "$d"
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/base"
    r=$((r + 1))
  done
  restore "$d"
  report "load with disk check + save, 3000 entries" "$d/ours" "$d/base" "5 or less"
}

make_board "$WORK"
echo "machine: $(nproc) cores, $(awk '/model name/ { sub(/.*: /, ""); print; exit }' /proc/cpuinfo)"
echo "board:   $WORK ($(df -T "$WORK" | awk 'NR == 2 { print $2 }')), $RUNS runs per figure"
for job in $JOBS; do
  case $job in
    dir)
      job_dir "$WORK" "$(df -T "$WORK" | awk 'NR == 2 { print $2 }')" "2.5 or less on ext4"
      SHM=$(mktemp -d /dev/shm/yorl-board-XXXXXX)
      cp -a "$WORK/board" "$WORK/keep" "$SHM/"
      job_dir "$SHM" "tmpfs" "1.5 or less"
      rm -rf "$SHM"
      SHM=""
      ;;
    dup) job_dup "$WORK" ;;
    search) job_search "$WORK" ;;
    load) job_load "$WORK" ;;
    *)
      echo "board_bench: no job $job (dir dup search load)" >&2
      exit 2
      ;;
  esac
done
