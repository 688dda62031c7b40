# Every outside dependency is found once here; rooms link the imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus OpenGL OpenGLWidgets Svg Test)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libavfilter libswscale libswresample)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(LIBASS REQUIRED IMPORTED_TARGET libass)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(GUPNP REQUIRED IMPORTED_TARGET gupnp-1.6 gupnp-av-1.0)
pkg_check_modules(TORRENT REQUIRED IMPORTED_TARGET libtorrent-rasterbar)
pkg_check_modules(PYEMBED REQUIRED IMPORTED_TARGET python3-embed)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system thread)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

find_program(FFMPEG_EXECUTABLE ffmpeg REQUIRED)
find_program(FFPROBE_EXECUTABLE ffprobe REQUIRED)
find_program(XVFB_RUN xvfb-run)
find_program(DBUS_RUN_SESSION dbus-run-session)

# A module's libraries, listed in load order beside it (see module-libraries.py).
find_program(PYTHON3_EXECUTABLE python3 REQUIRED)
find_program(READELF_EXECUTABLE readelf REQUIRED)
function(zq_list_module_libraries target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${PYTHON3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/module-libraries.py
            $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.libs ${READELF_EXECUTABLE}
    VERBATIM)
endfunction()
