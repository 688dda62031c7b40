# Sanitizer builds, each in its own build folder:
#   -DZQ_SANITIZE=ON         AddressSanitizer + UndefinedBehaviorSanitizer (leaks included)
#   -DZQ_SANITIZE_THREAD=ON  ThreadSanitizer (cannot be combined with the first)
# Reports that come from inside the system libraries we load (Qt, Mesa, fontconfig, D-Bus, SDL...)
# are silenced by the files in cmake/sanitizers/, each entry with its reason; tests get the options
# through ZQ_SANITIZER_ENV.
option(ZQ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZQ_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)

set(ZQ_SANITIZER_ENV "")
set(ZQ_SANITIZER_DIR ${CMAKE_SOURCE_DIR}/cmake/sanitizers)

if(ZQ_SANITIZE AND ZQ_SANITIZE_THREAD)
  message(FATAL_ERROR "ZQ_SANITIZE and ZQ_SANITIZE_THREAD cannot be combined: use two build folders")
endif()

if(ZQ_SANITIZE)
  # vptr checks are off: Qt's and the plug-ins' classes have their type information in other
  # shared objects, which the check takes for a wrong dynamic type.
  set(flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize=vptr)
  add_compile_options(${flags})
  # The compiler links only the libraries a binary uses, except with a sanitizer: asked back here, so that a
  # module needs what it needs in the normal build (the decoder opens its filter library only when it must).
  add_link_options(${flags} -Wl,--as-needed)
  # A report fails the test that caused it; the exit code is one no test uses on its own.
  set(ZQ_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1:suppressions=${ZQ_SANITIZER_DIR}/asan.supp"
    "LSAN_OPTIONS=suppressions=${ZQ_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86:suppressions=${ZQ_SANITIZER_DIR}/ubsan.supp")
  message(STATUS "Sanitizers: address, undefined")
elseif(ZQ_SANITIZE_THREAD)
  set(flags -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${flags})
  add_link_options(${flags} -Wl,--as-needed)
  set(ZQ_SANITIZER_ENV
    "TSAN_OPTIONS=halt_on_error=0:exitcode=86:second_deadlock_stack=1:suppressions=${ZQ_SANITIZER_DIR}/tsan.supp")
  message(STATUS "Sanitizers: thread")
endif()
