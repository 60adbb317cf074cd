# YORL_FUZZ: every library and program is built with clang's coverage
# instrumentation for libFuzzer and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzz/ adds one fuzz target per reader of
# outside bytes (fuzz/CMakeLists.txt). Included before the layers are
# defined, so the flags reach every object the targets link.
option(YORL_FUZZ "Build the fuzz targets of fuzz/ (clang and its libFuzzer only)" OFF)
if(YORL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "YORL_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++): "
                        "the fuzz targets are built with its libFuzzer")
  endif()
  # clang's libFuzzer and sanitizer runtimes are a package of their own
  # (Debian: libclang-rt-14-dev, in scripts/deps.sh's test set).
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer,address,undefined)
  check_cxx_source_compiles(
    "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }"
    YORL_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT YORL_HAVE_LIBFUZZER)
    message(FATAL_ERROR "YORL_FUZZ: ${CMAKE_CXX_COMPILER} links no libFuzzer program "
                        "(install clang's runtimes: sh scripts/deps.sh test)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
