# SPDX-License-Identifier: GPL-2.0-or-later
# What a desktop installs beside the program (the 256-pixel icon, the man
# page, the AppStream metainfo, the Debian copyright and changelog), and the
# Debian package made of the installed tree by CPack (scripts/package).
# The man page and the PNG icon are made by Debian's tools (scdoc,
# rsvg-convert); with TALLUX_PACKAGE they must be there, otherwise what they
# make is left out when they are missing.
option(TALLUX_PACKAGE "Everything the Debian package holds; fail when a tool for it is missing" OFF)
set(TALLUX_PACKAGE_MAINTAINER "The TALLUX developers <tallux@tallux.example.org>" CACHE STRING
    "The Debian package's Maintainer field")
set(TALLUX_RELEASE_DATE "2027-01-03" CACHE STRING "The release's date (YYYY-MM-DD)")
if(TALLUX_SITE_URL)
    set(tallux_screenshot_default "${TALLUX_SITE_URL}/screenshots/main-phone-registered.png")
else()
    set(tallux_screenshot_default "https://tallux.example.org/screenshots/main-phone-registered.png")
endif()
set(TALLUX_SCREENSHOT_URL "${tallux_screenshot_default}" CACHE STRING
    "Where software centres find res/screenshots/main-phone-registered.png")

set(tallux_package_dir ${CMAKE_CURRENT_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${tallux_package_dir})

function(tallux_package_tool variable program)
    find_program(${variable} ${program})
    if(NOT ${variable} AND TALLUX_PACKAGE)
        message(FATAL_ERROR "${program} is missing: run scripts/bootstrap (it installs it)")
    endif()
endfunction()
tallux_package_tool(TALLUX_SCDOC scdoc)
tallux_package_tool(TALLUX_RSVG_CONVERT rsvg-convert)
tallux_package_tool(TALLUX_GZIP gzip)

# The AppStream metainfo, with the release and the screenshot's address.
if(TALLUX_SITE_URL)
    set(TALLUX_METAINFO_URL "  <url type=\"homepage\">${TALLUX_SITE_URL}</url>\n")
else()
    set(TALLUX_METAINFO_URL "")
endif()
set(tallux_metainfo ${tallux_package_dir}/org.tallux.tallux.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/res/tallux.metainfo.xml.in ${tallux_metainfo} @ONLY)
install(FILES ${tallux_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(tallux_generated)
if(TALLUX_RSVG_CONVERT)
    set(tallux_png_icon ${tallux_package_dir}/tallux.png)
    add_custom_command(OUTPUT ${tallux_png_icon}
        COMMAND ${TALLUX_RSVG_CONVERT} -w 256 -h 256 -o ${tallux_png_icon}
            ${PROJECT_SOURCE_DIR}/res/icons/program.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/res/icons/program.svg
        COMMENT "The program's icon at 256 pixels" VERBATIM)
    list(APPEND tallux_generated ${tallux_png_icon})
    install(FILES ${tallux_png_icon}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()
if(TALLUX_SCDOC AND TALLUX_GZIP)
    set(tallux_man ${tallux_package_dir}/tallux.1.gz)
    add_custom_command(OUTPUT ${tallux_man}
        COMMAND sh -c "${TALLUX_SCDOC} < ${PROJECT_SOURCE_DIR}/doc/tallux.1.scd | ${TALLUX_GZIP} -9n > ${tallux_man}"
        DEPENDS ${PROJECT_SOURCE_DIR}/doc/tallux.1.scd
        COMMENT "The man page" VERBATIM)
    list(APPEND tallux_generated ${tallux_man})
    install(FILES ${tallux_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian's copyright file and the package's changelog.
set(tallux_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tallux)
configure_file(${PROJECT_SOURCE_DIR}/res/debian/copyright ${tallux_package_dir}/copyright COPYONLY)
install(FILES ${tallux_package_dir}/copyright DESTINATION ${tallux_doc_dir})
if(TALLUX_GZIP)
    set(TALLUX_CHANGELOG_MAINTAINER "${TALLUX_PACKAGE_MAINTAINER}")
    execute_process(COMMAND date -u -R -d "${TALLUX_RELEASE_DATE} 12:00"
        OUTPUT_VARIABLE TALLUX_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
    configure_file(${PROJECT_SOURCE_DIR}/res/debian/changelog.in
        ${tallux_package_dir}/changelog.Debian @ONLY)
    set(tallux_changelog ${tallux_package_dir}/changelog.Debian.gz)
    add_custom_command(OUTPUT ${tallux_changelog}
        COMMAND ${TALLUX_GZIP} -9n -c ${tallux_package_dir}/changelog.Debian > ${tallux_changelog}
        DEPENDS ${tallux_package_dir}/changelog.Debian
        COMMENT "The package's changelog" VERBATIM)
    list(APPEND tallux_generated ${tallux_changelog})
    install(FILES ${tallux_changelog} DESTINATION ${tallux_doc_dir})
endif()
add_custom_target(tallux_package_files ALL DEPENDS ${tallux_generated})

# The Debian package: tallux_<version>-1_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallux)
set(CPACK_PACKAGE_VENDOR "The TALLUX developers")
set(CPACK_PACKAGE_CONTACT "${TALLUX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLUX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(TALLUX_SITE_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TALLUX_SITE_URL}")
endif()
# The libraries the program links, as dpkg-shlibdeps finds them; besides
# them, what Qt loads as plugins: the SVG icons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# CPack puts the one space before each line of the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "SIP softphone for the desktop
TALLUX places and receives voice calls over SIP through one account at a
time, or directly by IP address: hold, transfer, three-way conference,
DTMF, recording, auto-answer, forwarding and do-not-disturb.
.
Around the calls it keeps a call log and contacts (vCard, CSV and XML
exchange), downloads a company directory, shows presence and busy lamps,
counts the voicemail box's messages, and takes media keys, USB telephony
headsets and commands from the command line and from links.")
include(CPack)
