# zq_add_gtest(NAME SOURCES a.cpp b.cpp LIBS x y [XVFB] [DESKTOP] [DBUS] [MEDIA] [TIMEOUT s] [LABELS l])
#   XVFB : run under xvfb-run -a (tests that show real windows or QOpenGLWidget)
#   DESKTOP: a 1280x800 Xvfb screen with the openbox window manager, as a user's desktop (implies XVFB)
#   DBUS : run under dbus-run-session (tests that talk to a session bus)
#   MEDIA: needs the generated test media (depends on the media target)
# Every test gets ZQ_TEST_MEDIA_DIR, ZQ_MODULE_DIR and ZQ_BIN_DIR in its environment, and runs with a private
# home, XDG folders and temporary folder (testing/run-private.sh).
# Every test program's cases that were all either passed or skipped, some skipped: status 77,
# which ctest counts as skipped (SKIP_RETURN_CODE), never as passed.
include(GoogleTest)
set(ZQ_SKIPPED_STATUS 77)
add_library(zqtest_skip_status OBJECT ${CMAKE_SOURCE_DIR}/testing/src/SkipStatus.cpp)
target_link_libraries(zqtest_skip_status PRIVATE GTest::gtest)

function(zq_add_gtest name)
  cmake_parse_arguments(T "XVFB;DESKTOP;DBUS;MEDIA" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:zqtest_skip_status>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # `if (c) EXPECT_...(...);` is ambiguous only in the expansion of GoogleTest's own macros.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  # The header-only test helpers (zqtest/TempDir.h) are at hand in every test.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testing/include)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ZQ_TEST_MEDIA_DIR="${ZQ_TEST_MEDIA_DIR}"
    ZQ_MODULE_DIR="${ZQ_MODULE_DIR}"
    ZQ_BIN_DIR="${ZQ_BIN_DIR}"
    ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_MEDIA)
    add_dependencies(${name} zq_test_media)
  endif()
  set(cmd $<TARGET_FILE:${name}>)
  if(T_DBUS)
    set(cmd ${DBUS_RUN_SESSION} -- ${cmd})
  endif()
  if(T_DESKTOP)
    set(cmd ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" bash ${CMAKE_SOURCE_DIR}/testing/run-desktop.sh ${cmd})
  elseif(T_XVFB)
    # -noreset: the server would otherwise reset whenever its last client leaves (a helper tool that looked
    # at the windows), and drop a program whose connection came in during the reset.
    set(cmd ${XVFB_RUN} -a -s "-screen 0 1600x1000x24 -noreset" ${cmd})
  endif()
  # Its own home, XDG folders and temporary folder, removed afterwards.
  set(cmd bash ${CMAKE_SOURCE_DIR}/testing/run-private.sh ${cmd})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${cmd})
  set(env "ZQ_TEST_MEDIA_DIR=${ZQ_TEST_MEDIA_DIR}" "ZQ_MODULE_DIR=${ZQ_MODULE_DIR}"
          "ZQ_BIN_DIR=${ZQ_BIN_DIR}" "SDL_AUDIODRIVER=dummy" ${ZQ_SANITIZER_ENV})
  if(NOT T_XVFB AND NOT T_DESKTOP)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}" LABELS "${T_LABELS}"
                                           SKIP_RETURN_CODE ${ZQ_SKIPPED_STATUS})
endfunction()
