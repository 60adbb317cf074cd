#!/bin/sh
# The speed benchmark: every job of the README's speed table in one run, each against
# the least a plain program needs for the same work, measured in the same
# run, and each ratio printed with its target. The board: one conference of
# 500 areas of 3000 entries (mkdemo --areas 500 --entries 3000: 1.5 million
# entries, three description lines each, a third of the names shared across
# areas in numbered versions; only the first area's files are on disk).
# The timed jobs run on the board's disk and again on a tmpfs copy
# (/dev/shm); runs alternate between yorl and its baseline, and each figure
# is the median of the runs.
#
#   load    opening the first area (its 3000 files on disk, the disk
#           check) and leaving it with a save; against baseline save
#           (bench/baseline.c: one process that lists and stats the
#           download folder, reads the database, writes it to a temporary
#           file, fsyncs, renames, fsyncs the folder)
#   dir     the DIR file of every area (`yorl /X`, every area flagged)
#           against baseline copy (one process copying the same bytes into
#           new files, then sync)
#   dup     the duplicate finder (F9) with each method, Same Contents
#           with every digest cached, against one cat of the databases
#   search  the text search (F6) for a name in 112 areas, a word in
#           every area and a text found nowhere, against grep -ci of the
#           databases into a file
#   term    the terminal bytes of a cursor move within a page and of a
#           move that scrolls, in the Area Manager and the File Manager
#           (bench/ptykeys.c: yorl on an 80 x 25 pseudo-terminal, xterm,
#           UTF-8)
#   start   the instructions from the start to the first frame (500
#           areas, callgrind)
#   leave   the instructions of a run that starts and leaves with nothing
#           to write, 500 areas against 100 (linear: at most 5)
#   primer  primer taking the board over from its DIR files on one
#           core (taskset), against cat of the DIR files into a file + sync
#
# sh bench/run.sh [JOB...]               (every job when none is named; any
#                                          order, each makes what it needs)
#   YORL_BENCH_DIR   where the board goes (default: a new folder in /var/tmp,
#                    removed at the end; a folder given is kept)
#   YORL_BENCH_RUNS  pairs of runs per figure (default 5)
#   YORL_BUILD_DIR   build folder (default build-bench/)
#   YORL_JOBS        parallel build jobs (default: every core)
#   YORL_BENCH_BIN   the yorl to time (default: the one built here)
# Not part of the test suite; needs about 2 GB of disk and 1.5 GB of
# /dev/shm.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
sh scripts/deps.sh build test
BUILD=${YORL_BUILD_DIR:-build-bench}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
RUNS=${YORL_BENCH_RUNS:-5}
JOBS=${*:-load dir dup search term start leave primer}

# Every benchmark script configures this folder the same way, so they run
# in any order.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=OFF \
  -DYORL_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${YORL_JOBS:-$(nproc)}" --target yorl primer mkdemo >/dev/null
mkdir -p "$BUILD/bench"
cc -O2 -o "$BUILD/bench/baseline" bench/baseline.c
cc -O2 -o "$BUILD/bench/ptykeys" bench/ptykeys.c -lutil
BASELINE="$BUILD/bench/baseline"
YORL=${YORL_BENCH_BIN:-$BUILD/bin/yorl}
case "$YORL" in /*) ;; *) YORL="$ROOT/$YORL" ;; esac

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

# make_board DIR [AREAS ENTRIES]: the board (ENTRIES 0: one note file an
# area), and beside it the area list
# with every area flagged for its DIR file and the pristine set-up to
# restore between runs.
make_board() {
  if [ -f "$1/keep/AREAS.FLAGGED" ] && [ -f "$1/board/YORL/MAIN/AREAS.LST" ]; then
    return 0
  fi
  if [ ! -f "$1/keep/AREAS.LST" ]; then
    if [ "${3:-3000}" = 0 ]; then
      "$BUILD/tools/mkdemo" --force --areas "${2:-500}" "$1/board" >/dev/null
    else
      echo "writing the board of ${2:-500} areas x ${3:-3000} entries into $1/board ..."
      "$BUILD/tools/mkdemo" --force --areas "${2:-500}" --entries "${3:-3000}" "$1/board" >/dev/null
    fi
  fi
  # The set-up as written, restored before every run (a run changes
  # YORL.CFG: the method list starts on the method used last).
  mkdir -p "$1/keep"
  cp "$1/board/YORL/MAIN/AREAS.LST" "$1/keep/AREAS.LST"
  cp "$1/board/YORL/YORL.CFG" "$1/keep/YORL.CFG"
  cp "$1/board/YORL/MAIN/AREAS.LST" "$1/keep/AREAS.FLAGGED"
  # The first area's database: the load job lists files and saves it.
  cp "$1/board/YORL/MAIN/DIR0000.ADB" "$1/keep/DIR0000.ADB" 2>/dev/null || true
  # The update flag is byte 248 of each 250-byte record: -1 asks for the
  # area's DIR file.
  n=$(($(stat -c %s "$1/keep/AREAS.LST") / 250))
  i=0
  while [ $i -lt "$n" ]; do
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
    echo "bench/run.sh: yorl ended with status $status" >&2
    cat "$b/../stderr" >&2
    exit 1
  fi
}

# callgrind_run BOARD KEYS STATUS: the instructions of one headless run
# under callgrind, which must end with STATUS.
callgrind_run() {
  b=$1
  printf '%s\n' "$2" >"$b/../keys"
  set +e
  (cd "$b/YORL" && env -i PATH=/usr/bin:/bin HOME="$b/.." TERM=xterm \
    YORL_CONSOLE=headless YORL_KEYS="$b/../keys" YORL_SCREEN_DUMP="$b/../dump" \
    YORL_CLOCK="2026-12-19 10:30:00" YORL_DRIVES="C=$b" YORL_DIR='C:\YORL' \
    PCBDAT='C:\PCB\PCBOARD.DAT' \
    valgrind --tool=callgrind --callgrind-out-file="$b/../callgrind.out" "$YORL" \
    >/dev/null 2>"$b/../valgrind.log")
  status=$?
  set -e
  if [ "$status" != "$3" ]; then
    echo "bench/run.sh: yorl under callgrind ended with status $status, not $3" >&2
    cat "$b/../valgrind.log" >&2
    exit 1
  fi
  awk '/^(summary|totals):/ { print $2; exit }' "$b/../callgrind.out"
}

restore() {
  cp "$1/keep/${2:-AREAS.LST}" "$1/board/YORL/MAIN/AREAS.LST"
  cp "$1/keep/YORL.CFG" "$1/board/YORL/YORL.CFG"
  if [ -f "$1/keep/DIR0000.ADB" ]; then
    cp "$1/keep/DIR0000.ADB" "$1/board/YORL/MAIN/DIR0000.ADB"
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# report LABEL OURS_FILE BASE_FILE TARGET: the medians (ns) and the ratio.
report() {
  o=$(median <"$2")
  p=$(median <"$3")
  awk -v l="$1" -v o="$o" -v p="$p" -v t="$4" 'BEGIN {
    r = o / p
    printf "%-46s %9.1f ms  baseline %9.1f ms  ratio %6.2f  target %-5s %s\n",
      l, o / 1e6, p / 1e6, r, t, (r <= t ? "" : "(over)") }'
}

# report_count LABEL VALUE TARGET UNIT: a figure against its target.
report_count() {
  awk -v l="$1" -v v="$2" -v t="$3" -v u="$4" 'BEGIN {
    printf "%-46s %12s %-12s  target %-9s %s\n", l, v, u, t, (v <= t ? "" : "(over)") }'
}

fs_of() { df -T "$1" | awk 'NR == 2 { print $2 }'; }

job_load() {
  d=$1
  db="$d/board/YORL/MAIN/DIR0000.ADB"
  # One load and save: the area opened, an entry unlisted and listed again
  # (so it is saved, unchanged), left with "y" to save. A run of six less a
  # run of one is five, the start, the leave and its DIR file taken off.
  once='ENTER WAIT "l" "l" ESC WAIT "y" WAIT'
  loads=5
  keys="$once"
  k=0
  while [ $k -lt $loads ]; do
    keys="$keys $once"
    k=$((k + 1))
  done
  : >"$d/ours"
  : >"$d/base"
  r=0
  while [ $r -lt "$RUNS" ]; do
    restore "$d"
    t0=$(now_ns)
    yorl_run "$d/board" "$once ESC"
    t1=$(now_ns)
    restore "$d"
    t2=$(now_ns)
    yorl_run "$d/board" "$keys ESC"
    t3=$(now_ns)
    echo $(((t3 - t2 - (t1 - t0)) / loads)) >>"$d/ours"
    t0=$(now_ns)
    "$BASELINE" save "$d/board/PCB/DL/A001" "$db"
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/base"
    r=$((r + 1))
  done
  restore "$d"
  report "load with disk check + save, $(fs_of "$d")" "$d/ours" "$d/base" 3
}

job_dir() {
  d=$1
  b="$d/board"
  out="$d/copy-out"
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
    "$BASELINE" copy "$out" "$b"/PCB/GEN/DIR[0-9]*
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/base"
    r=$((r + 1))
  done
  rm -rf "$out"
  restore "$d"
  report "DIR files of 500 areas (/X), $(fs_of "$d")" "$d/ours" "$d/base" 2
}

job_dup() {
  d=$1
  m=0
  for name in "Exact Match" "Filename Match" "Version Match" "Fuzzy Match" "Same Contents"; do
    downs=""
    k=0
    while [ $k -lt $m ]; do
      downs="$downs DOWN"
      k=$((k + 1))
    done
    # Same Contents with every digest cached: a first run fills HASHES.DAT.
    if [ "$name" = "Same Contents" ]; then
      restore "$d"
      yorl_run "$d/board" "F9$downs ENTER WAIT ESC WAIT ESC"
    fi
    : >"$d/ours"
    : >"$d/base"
    r=0
    while [ $r -lt "$RUNS" ]; do
      restore "$d"
      t0=$(now_ns)
      yorl_run "$d/board" "F9$downs ENTER WAIT ESC WAIT ESC"
      t1=$(now_ns)
      if ! sed -n 3p "$d/board/YORL/YORL.TMP" | grep -q "using the $name method"; then
        echo "bench/run.sh: the run did not use the $name method" >&2
        exit 1
      fi
      echo $((t1 - t0)) >>"$d/ours"
      t0=$(now_ns)
      cat "$d"/board/YORL/MAIN/DIR*.ADB >/dev/null
      t1=$(now_ns)
      echo $((t1 - t0)) >>"$d/base"
      r=$((r + 1))
    done
    report "duplicates, $name, $(fs_of "$d")" "$d/ours" "$d/base" 3
    m=$((m + 1))
  done
  restore "$d"
}

job_search() {
  d=$1
  for text in xwev3 blaster zz9zz; do
    : >"$d/ours"
    : >"$d/base"
    r=0
    while [ $r -lt "$RUNS" ]; do
      restore "$d"
      t0=$(now_ns)
      yorl_run "$d/board" "F6 \"$text\" ENTER WAIT ESC WAIT ESC"
      t1=$(now_ns)
      echo $((t1 - t0)) >>"$d/ours"
      t0=$(now_ns)
      grep -ci "$text" "$d"/board/YORL/MAIN/DIR*.ADB >"$d/grep-out" || true
      t1=$(now_ns)
      echo $((t1 - t0)) >>"$d/base"
      r=$((r + 1))
    done
    case $text in
      xwev3) what="a name in 112 areas" ;;
      blaster) what="a word in every area" ;;
      *) what="a text found nowhere" ;;
    esac
    report "search, $what, $(fs_of "$d")" "$d/ours" "$d/base" 2
  done
  restore "$d"
}

# term_bytes BOARD KEY-ARGS...: ptykeys' lines "LABEL BYTES" for yorl on the
# board.
term_bytes() {
  b=$1
  shift
  (cd "$b/YORL" && env -i PATH=/usr/bin:/bin HOME="$b/.." TERM=xterm-256color LANG=C.UTF-8 \
    YORL_DRIVES="C=$b" YORL_DIR='C:\YORL' PCBDAT='C:\PCB\PCBOARD.DAT' \
    "$BUILD/bench/ptykeys" "$@" -- "$YORL")
}

job_term() {
  d=$1
  restore "$d"
  # Down through the Area Manager's list (19 areas a page) and through the
  # File Manager's list of the first area; a move whose output set a
  # scroll region scrolled the list, the others moved the bar in the page.
  keys=""
  i=1
  while [ $i -le 30 ]; do
    keys="$keys k$i=DOWN"
    i=$((i + 1))
  done
  # shellcheck disable=SC2086
  term_bytes "$d/board" $keys >"$d/am"
  # shellcheck disable=SC2086
  term_bytes "$d/board" open=ENTER $keys >"$d/fm"
  restore "$d"
  for screen in am fm; do
    label="Area Manager"
    [ $screen = fm ] && label="File Manager"
    move=$(awk '/^k/ && $3 == 0 { print $2 }' "$d/$screen" | median)
    scroll=$(awk '/^k/ && $3 == 1 { print $2 }' "$d/$screen" | median)
    report_count "terminal bytes, a move, $label" "$move" 150 "bytes"
    report_count "terminal bytes, a scroll, $label" "${scroll:-none}" 250 "bytes"
  done
}

job_start() {
  d=$1
  make_board "$d" 500 0
  n=$(callgrind_run "$d/board" "SNAP" 99)
  report_count "start-up to the first frame, 500 areas" "$n" 3500000 "instructions"
}

job_leave() {
  d=$1
  make_board "$d/a100" 100 0
  make_board "$d/a500" 500 0
  # A first leave writes what a new board lacks; the second has nothing to
  # write.
  for b in a100 a500; do
    yorl_run "$d/$b/board" "ESC"
  done
  n100=$(callgrind_run "$d/a100/board" "ESC" 1)
  n500=$(callgrind_run "$d/a500/board" "ESC" 1)
  awk -v a="$n100" -v b="$n500" 'BEGIN {
    r = b / a
    printf "%-46s %6.1f M to %6.1f M  ratio %5.2f for 5x the areas  target 5 (linear) %s\n",
      "leave with nothing to write, 100 -> 500 areas", a / 1e6, b / 1e6, r, (r <= 5 ? "" : "(over)") }'
}

job_primer() {
  d=$1
  # The DIR files of every area, written once by yorl, are what primer
  # reads; it takes over a copy of PCBoard's side of the board.
  restore "$d" AREAS.FLAGGED
  yorl_run "$d/board" "ESC" /X
  restore "$d"
  p="$d/primer"
  rm -rf "$p"
  mkdir -p "$p/board/YORL"
  cp -a "$d/board/PCB" "$p/board/"
  : >"$d/ours"
  : >"$d/base"
  r=0
  while [ $r -lt "$RUNS" ]; do
    rm -rf "$p/board/YORL" "$p/cat.out"
    mkdir -p "$p/board/YORL"
    sync
    t0=$(now_ns)
    (cd "$p/board/YORL" && env -i PATH=/usr/bin:/bin YORL_DRIVES="C=$p/board" \
      YORL_DIR='C:\YORL' PCBDAT='C:\PCB\PCBOARD.DAT' taskset -c 0 "$BUILD/bin/primer" \
      >/dev/null 2>"$p/stderr") || {
      echo "bench/run.sh: primer failed" >&2
      cat "$p/stderr" >&2
      exit 1
    }
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/ours"
    sync
    t0=$(now_ns)
    taskset -c 0 sh -c 'cat "$@" >"$0" && sync' "$p/cat.out" "$p"/board/PCB/GEN/DIR[0-9]*
    t1=$(now_ns)
    echo $((t1 - t0)) >>"$d/base"
    r=$((r + 1))
  done
  rm -rf "$p"
  report "primer on one core, $(fs_of "$d")" "$d/ours" "$d/base" 3
}

echo "machine: $(nproc) cores, $(awk '/model name/ { sub(/.*: /, ""); print; exit }' /proc/cpuinfo)," \
  "$(free -g | awk '/^Mem:/ { print $2 }') GB; $(date -u '+%Y-%m-%d')"
echo "board:   $WORK ($(fs_of "$WORK")), $RUNS runs per figure"
for job in $JOBS; do
  case $job in
    load | dir | dup | search | primer)
      make_board "$WORK"
      "job_$job" "$WORK"
      SHM=$(mktemp -d /dev/shm/yorl-board-XXXXXX)
      cp -a "$WORK/board" "$WORK/keep" "$SHM/"
      "job_$job" "$SHM"
      rm -rf "$SHM"
      SHM=""
      ;;
    term)
      make_board "$WORK"
      job_term "$WORK"
      ;;
    start) job_start "$WORK/start" ;;
    leave) job_leave "$WORK/leave" ;;
    *)
      echo "bench/run.sh: no job $job (load dir dup search term start leave primer)" >&2
      exit 2
      ;;
  esac
done
