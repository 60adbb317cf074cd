#!/bin/sh
# Builds everything and runs every test twice: once in a normal build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer. YORL_JOBS=n
# limits the parallel jobs (default: the number of processors).
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh build run test
JOBS=${YORL_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=ON -DYORL_BENCH=ON
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --output-on-failure
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYORL_SANITIZE=ON -DYORL_TESTS=ON -DYORL_BENCH=OFF
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$JOBS" --output-on-failure
