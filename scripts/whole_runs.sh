#!/bin/sh
# Runs every test program of a build whole, twice, in a random order
# (--gtest_repeat=2 --gtest_shuffle), as many at once as JOBS, so that a test
# that leans on what another test of its program left behind fails here,
# where ctest (one test a process) cannot see it. The long tests (label
# "long": kill loops, the DOSBox peer, the big boards; listed by program in
# BUILD_DIR/tests/long_tests.txt) are left out: ctest runs each of them, and
# twice more here would cost minutes. Prints the failures of each failing
# program with the command that runs it again in the same order, and exits 1
# when any failed.
#
#   sh scripts/whole_runs.sh BUILD_DIR [JOBS]
set -e
BUILD=${1:?usage: sh scripts/whole_runs.sh BUILD_DIR [JOBS]}
JOBS=${2:-$(nproc)}
cd "$BUILD/tests"
# The tests run in this folder under ctest too.
ls | grep '_test$' | xargs -P "$JOBS" -n 1 sh -c '
  long=$(awk -v p="$0" "\$1 == p { print \$2 }" long_tests.txt)
  seed=$(( $(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 ))
  args="${long:+--gtest_filter=-$long} --gtest_repeat=2 --gtest_shuffle --gtest_random_seed=$seed"
  if ! out=$(./"$0" $args --gtest_brief=1 2>&1); then
    printf "%s\n" "$out" | grep -E "FAILED|Failure" | head -40
    echo "whole run failed: $0; again in the same order: (cd $PWD && ./$0 $args)"
    exit 1
  fi' || { echo "whole runs: some test programs failed" >&2; exit 1; }
echo "whole runs: every test program passed whole, twice, shuffled"
