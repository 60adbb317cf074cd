#!/bin/sh
# Installs the Debian packages of the named sets, when run as root and
# something is missing. Safe to run again: it does nothing when all is there.
#
#   sh scripts/deps.sh SET...     for example: sh scripts/deps.sh build run
#
# Sets (add a package to the set that needs it; a script names the sets it
# uses, so the demo never installs what only the tests need):
#   build  compiling the programs (nasm assembles YORLTEST.COM, the DOS
#          program of the upload test under DOSBox)
#   run    what the programs run at run time (de-archivers for the DIZ
#          import and the viewer, and libarchive, which they open when they
#          first read an archive)
#   test   the test suite, the benchmarks and the extra builds of the test
#          script: GoogleTest, Google Benchmark, tmux (terminal tests),
#          valgrind, clang (the clang build), libclang-rt-14-dev (clang's
#          sanitizer and libFuzzer runtimes, for the fuzz build), man-db and
#          dpkg-dev and lintian (the install and package tests), locales (the terminal tests in an
#          ISO-8859-1 locale), dosbox (the DOS peer of the upload queue test),
#          clang-format (the test script's format check), clamav (the upload
#          test's virus scan, run on a signature database the test makes),
#          strace (stops a program at each rename, for the takeover test)
set -e

set_build="cmake ninja-build g++ pkg-config libncurses-dev nettle-dev libarchive-dev nlohmann-json3-dev nasm"
set_run="unzip libarchive13"
# zip, p7zip-full, jlha-utils, lhasa and arj make and unpack the archives of
# the DIZ import's tests; libarchive-tools (bsdtar) is a benchmark's baseline.
set_test="libgtest-dev libgmock-dev libbenchmark-dev tmux valgrind clang libclang-rt-14-dev man-db dpkg-dev lintian locales zip p7zip-full jlha-utils lhasa arj libarchive-tools dosbox clang-format clamav strace"

if [ $# -eq 0 ]; then
  echo "usage: sh scripts/deps.sh SET... (sets: build run test)" >&2
  exit 2
fi
PKGS=""
for s in "$@"; do
  case "$s" in
    build) PKGS="$PKGS $set_build" ;;
    run) PKGS="$PKGS $set_run" ;;
    test) PKGS="$PKGS $set_test" ;;
    *)
      echo "deps.sh: unknown package set \"$s\" (sets: build run test)" >&2
      exit 2
      ;;
  esac
done

missing=""
for p in $PKGS; do
  case " $missing " in *" $p "*) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  else
    echo "Missing Debian packages:$missing (run as root to install them)" >&2
    exit 1
  fi
fi
