# SPDX-License-Identifier: GPL-2.0-or-later
# Finds every library the program links. pjproject comes from the system when
# pkg-config knows a libpjproject of 2.14 or newer, else from the cache that
# scripts/bootstrap fills.
find_package(PkgConfig REQUIRED)

set(tallux_qt_components Core Network DBus)
if(TALLUX_BUILD_UI)
    list(APPEND tallux_qt_components Gui Widgets)
endif()
if(TALLUX_BUILD_TESTS)
    list(APPEND tallux_qt_components Test)
endif()
find_package(Qt6 REQUIRED COMPONENTS ${tallux_qt_components})
find_package(OpenSSL REQUIRED)
find_package(SQLiteCpp REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
# The desktop's sound server (PulseAudio, or PipeWire serving its protocol).
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# Sound cards coming and going where no sound server runs.
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)

set(tallux_pjproject_module "libpjproject>=2.14")
pkg_check_modules(PJPROJECT QUIET ${tallux_pjproject_module})
if(NOT PJPROJECT_FOUND)
    if(DEFINED ENV{TALLUX_CACHE})
        set(tallux_cache "$ENV{TALLUX_CACHE}")
    else()
        set(tallux_cache "$ENV{HOME}/.cache/tallux")
    endif()
    set(ENV{PKG_CONFIG_PATH} "${tallux_cache}/pjproject/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
    pkg_check_modules(PJPROJECT ${tallux_pjproject_module})
    if(NOT PJPROJECT_FOUND)
        message(FATAL_ERROR "pjproject 2.14 or newer not found: run scripts/bootstrap first (as root)")
    endif()
    set(TALLUX_PJSUA_PEER "${tallux_cache}/bin/pjsua" CACHE FILEPATH "pjsua console peer for tests")
else()
    find_program(TALLUX_PJSUA_PEER NAMES pjsua)
endif()
message(STATUS "pjproject ${PJPROJECT_VERSION} from ${PJPROJECT_PREFIX}")

# The installed pkg-config file leaves out some of what the static libraries need.
add_library(tallux_pjproject INTERFACE)
target_include_directories(tallux_pjproject SYSTEM INTERFACE ${PJPROJECT_INCLUDE_DIRS})
target_compile_options(tallux_pjproject INTERFACE ${PJPROJECT_CFLAGS_OTHER})
# Full paths of the static libraries: no library folder, so no run path that
# could make the loader search elsewhere.
target_link_libraries(tallux_pjproject INTERFACE ${PJPROJECT_LINK_LIBRARIES})
# The bundled resampler is named for the build's target triplet.
file(GLOB tallux_pj_resample "${PJPROJECT_LIBRARY_DIRS}/libresample*.a")
if(tallux_pj_resample)
    list(GET tallux_pj_resample 0 tallux_pj_resample)
    target_link_libraries(tallux_pjproject INTERFACE ${tallux_pj_resample})
endif()
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
target_link_libraries(tallux_pjproject INTERFACE srtp2 speex speexdsp PkgConfig::OPUS
    OpenSSL::SSL OpenSSL::Crypto asound uuid m pthread)
