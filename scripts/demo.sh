#!/bin/sh
# Tries YORL on a demo board: installs what the programs need to build and
# run (as root on Debian 12; the test suite's packages are left to
# scripts/test.sh), builds the programs into build/ (tests and benchmarks
# off), writes the demo board into demo/ the first time, and starts yorl on
# this terminal.
#
# The board: demo/ is drive C:. PCBoard's set-up is in C:\PCB (PCBOARD.DAT,
# CNAMES, DIR files, download and upload directories), YORL's database and
# YORL.CFG in C:\YORL. yorl runs in C:\YORL, where its YORL.CFG lives.
#
# sh scripts/demo.sh          start yorl on the board (made if missing)
# sh scripts/demo.sh --new    replace the board with a fresh one first
# YORL_BUILD_DIR=dir          build there instead of build/
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${YORL_BUILD_DIR:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
sh scripts/deps.sh build run
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=OFF -DYORL_BENCH=OFF
cmake --build "$BUILD" -j "${YORL_JOBS:-$(nproc)}"

if [ "$1" = "--new" ]; then
  "$BUILD/tools/mkdemo" --force "$ROOT/demo"
elif [ ! -d "$ROOT/demo/PCB" ] && [ ! -d "$ROOT/demo/YORL" ]; then
  "$BUILD/tools/mkdemo" "$ROOT/demo"
fi

YORL_DRIVES="C=$ROOT/demo"
YORL_DIR='C:\YORL'
PCBDAT='C:\PCB\PCBOARD.DAT'
export YORL_DRIVES YORL_DIR PCBDAT

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo.sh: yorl needs a terminal (80x25 or larger); run this script from one." >&2
  exit 1
fi
cd "$ROOT/demo/YORL"
exec "$BUILD/bin/yorl"
