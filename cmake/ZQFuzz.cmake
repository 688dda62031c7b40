# Fuzz targets. Each target's source defines LLVMFuzzerTestOneInput and lives in a fuzz/ folder of the
# room it exercises, with its corpora beside it: corpus/<target>/regression holds every input that once
# crashed, hung or leaked.
#   -DZQ_FUZZ=ON (with clang, see scripts/setup-fuzz-deps.sh): libFuzzer programs under ASan+UBSan in
#                bin/fuzz/, run by tools/fuzz-run.
#   otherwise:   each target is built with a small replaying main, and the test suite replays its
#                regression corpus (one bounded run per input).
option(ZQ_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ZQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZQ_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
  endif()
  if(ZQ_SANITIZE OR ZQ_SANITIZE_THREAD)
    message(FATAL_ERROR "ZQ_FUZZ brings its own sanitizers")
  endif()
  set(flags -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
  add_compile_options(${flags} -fsanitize=fuzzer-no-link)
  add_link_options(${flags})
  set(ZQ_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:exitcode=86:suppressions=${ZQ_SANITIZER_DIR}/asan.supp"
    "LSAN_OPTIONS=suppressions=${ZQ_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86:suppressions=${ZQ_SANITIZER_DIR}/ubsan.supp")
endif()

# zq_add_fuzz_target(NAME SOURCES a.cpp LIBS x y [MEDIA])
function(zq_add_fuzz_target name)
  cmake_parse_arguments(F "MEDIA" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(ZQ_FUZZ)
    set(exe ${name})
    add_executable(${exe} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
  else()
    set(exe ${name}_replay)
    add_executable(${exe} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/testing/src/FuzzReplayMain.cpp)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name}_regression
             COMMAND bash ${CMAKE_SOURCE_DIR}/testing/run-private.sh $<TARGET_FILE:${exe}> ${corpus}/regression)
    set_tests_properties(${name}_regression PROPERTIES TIMEOUT 600 LABELS fuzz-regression
      ENVIRONMENT "ZQ_MODULE_DIR=${ZQ_MODULE_DIR};ZQ_TEST_MEDIA_DIR=${ZQ_TEST_MEDIA_DIR};SDL_AUDIODRIVER=dummy;QT_QPA_PLATFORM=offscreen;${ZQ_SANITIZER_ENV}")
  endif()
  target_link_libraries(${exe} PRIVATE ${F_LIBS} Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/testing/include)
  target_compile_definitions(${exe} PRIVATE ZQ_MODULE_DIR="${ZQ_MODULE_DIR}")
  if(F_MEDIA)
    add_dependencies(${exe} libOrvane Velkor)
  endif()
endfunction()
