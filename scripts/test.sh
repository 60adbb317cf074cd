#!/bin/sh
# Checks the tree first: the layers of the includes (check_layers.sh) and the
# format (clang-format). Builds the programs alone in release mode with g++
# and with clang, so that a user's plain release build stays clean with both
# compilers (the tests are left out there to keep the time down). Then builds
# everything and runs every test twice: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, each time one test a
# process (ctest) and then each test program whole, twice, shuffled
# (whole_runs.sh, the long tests left out). Last, each fuzz target runs a few
# seconds (with clang's libFuzzer). Every build here treats
# warnings as errors (YORL_WERROR). YORL_JOBS=n limits the parallel jobs
# (default: the number of processors).
#
# Disk: the two test builds link every test file into a program of its own,
# and a sanitized program is large (about 2.7 GB for all of them). So the
# test builds carry line tables only (-g1: what a sanitizer report and a
# debugger's backtrace need), the sanitized programs pack their relative
# relocations, and each build tree is deleted once its part has passed, so
# that only one test build is on the disk at a time (YORL_KEEP_BUILDS=1 keeps
# them). Before each big build the free space is printed.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh build run test
JOBS=${YORL_JOBS:-$(nproc)}
free_space() { df -h . | awk 'NR == 2 { print "test.sh: " $4 " free on the disk before '"$1"'" }'; }
done_with() {
  if [ "${YORL_KEEP_BUILDS:-0}" != 1 ]; then
    rm -rf "$1"
  fi
}

# ---- Tree checks: the layers and the format ------------------------------------
# No file includes a header of a higher layer (the table src/layers.txt, from
# which the link lines are built too), and every C++ file is as
# clang-format formats it with the repository's .clang-format.
sh scripts/check_layers.sh
sh scripts/code_files.sh | xargs clang-format --dry-run -Werror
# ---- end of tree checks ----------------------------------------------------------

for compiler in g++ clang++; do
  cmake -S . -B "build-release-$compiler" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$compiler" -DYORL_TESTS=OFF -DYORL_BENCH=OFF -DYORL_WERROR=ON
  cmake --build "build-release-$compiler" -j "$JOBS"
  done_with "build-release-$compiler"
done
free_space "the test build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORL_TESTS=ON -DYORL_BENCH=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DYORL_WERROR=ON
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --output-on-failure
sh scripts/whole_runs.sh build "$JOBS"
done_with build
free_space "the sanitized build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYORL_SANITIZE=ON -DYORL_TESTS=ON \
  -DYORL_BENCH=OFF "-DCMAKE_CXX_FLAGS_DEBUG=-g1" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,pack-relative-relocs" -DYORL_WERROR=ON
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$JOBS" --output-on-failure
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  sh scripts/whole_runs.sh build-asan "$JOBS"
done_with build-asan
# ---- Fuzzing: every reader of outside bytes for a few seconds ------------------
# With clang and its libFuzzer (both in the test set) the fuzz targets of
# fuzz/ are built with libFuzzer under the sanitizers and each runs
# YORL_FUZZ_SECONDS (default 4) on its seed corpus, from the same mutation
# seed every run (YORL_FUZZ_SEED, default 1), so the result does not change
# from run to run; a fault fails the script
# (fuzz/run.sh; the README's "Fuzzing" says how to run a target longer).
# Without them the run says so and leaves fuzzing out.
fuzz_probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$fuzz_probe/probe.cpp"
if command -v clang++ >/dev/null 2>&1 &&
  clang++ -fsanitize=fuzzer,address,undefined "$fuzz_probe/probe.cpp" -o "$fuzz_probe/probe" \
    >/dev/null 2>&1; then
  rm -rf "$fuzz_probe"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -gline-tables-only" -DYORL_FUZZ=ON -DYORL_TESTS=OFF \
    -DYORL_BENCH=OFF -DYORL_WERROR=ON
  cmake --build build-fuzz -j "$JOBS" --target fuzz
  YORL_JOBS=$JOBS YORL_FUZZ_SEED=${YORL_FUZZ_SEED:-1} sh fuzz/run.sh build-fuzz "${YORL_FUZZ_SECONDS:-4}"
else
  rm -rf "$fuzz_probe"
  echo "test.sh: fuzzing left out: clang++ is missing or links no libFuzzer program" \
    "(clang and libclang-rt-14-dev, in scripts/deps.sh's test set)"
fi
# ---- end of fuzzing ----------------------------------------------------------------
