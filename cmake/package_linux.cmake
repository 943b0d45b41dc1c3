# Installing on Linux, and the Debian package made from the installed tree.
#
# Layout under the prefix (GNUInstallDirs):
#   bin/torus-viewer                        the command: a launcher that picks the folder of the
#                                           pictures, then runs the program
#   libexec/torus-viewer/torus-viewer       the program, which reads its pictures from its working directory
#   libexec/torus-viewer/torus-viewer-dialog  its question and message boxes (GTK 3), which the
#                                           program runs from its own folder
#   share/torus-viewer/                     BG.bmp and Reflect.bmp
#   share/applications/, share/icons/hicolor/<size>/apps/, share/metainfo/    menu entry, icons, AppStream
#   share/man/man6/torus-viewer.6.gz        the manual (help2man, from --help and --version)
#   share/doc/torus-viewer/                 README.md, copyright (the license), changelog.gz
#
# The package is made with `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/package does both).
include(GNUInstallDirs)

set(VIEWER_APP_ID "io.github.torus_viewer.TorusViewer")
set(VIEWER_PACKAGE_NAME "torus-viewer")
# SDL names the window's X class after the executable: the menu entry's StartupWMClass.
set(VIEWER_WM_CLASS "torus-viewer")
set(VIEWER_HOMEPAGE "https://github.com/torus-viewer/torus-viewer" CACHE STRING "The project's home page")
set(VIEWER_BUGTRACKER "${VIEWER_HOMEPAGE}/issues" CACHE STRING "Where problems are reported")
set(VIEWER_SCREENSHOT_URL "https://raw.githubusercontent.com/torus-viewer/torus-viewer/main/docs/screenshot.png"
    CACHE STRING "The published screenshot named in the AppStream metadata")
set(VIEWER_MAINTAINER "${VIEWER_PUBLISHER} <torus-viewer@users.noreply.github.com>"
    CACHE STRING "The package's Maintainer field, and the changelog's signature")
option(VIEWER_PACKAGING "Fail when the changelog or AppStream releases lack the project version" OFF)

set(VIEWER_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/${VIEWER_PACKAGE_NAME}")
set(VIEWER_DATADIR "${CMAKE_INSTALL_DATADIR}/${VIEWER_PACKAGE_NAME}")
set(VIEWER_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${VIEWER_PACKAGE_NAME}")
set(VIEWER_APPLICATIONS_DIR "${CMAKE_INSTALL_DATAROOTDIR}/applications")
foreach(dir PROGRAM_DIR DATADIR DOCDIR APPLICATIONS_DIR)
  set(VIEWER_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${VIEWER_${dir}}")
endforeach()
set(VIEWER_FULL_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}")
# The launcher finds the program and the pictures relative to itself.
file(RELATIVE_PATH LAUNCHER_TO_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}" "${VIEWER_FULL_PROGRAM_DIR}/torus-viewer")
file(RELATIVE_PATH LAUNCHER_TO_DATA "${CMAKE_INSTALL_FULL_BINDIR}" "${VIEWER_FULL_DATADIR}")

# The description's paragraphs in the manual page (its sizes written as the program's help writes
# them, 1024x768, which makes most of the page) and in the AppStream metadata.
string(REPLACE " × " "x" VIEWER_ROFF_DESCRIPTION_1 "${VIEWER_DESCRIPTION_1}")
string(REPLACE " × " "x" VIEWER_ROFF_DESCRIPTION_2 "${VIEWER_DESCRIPTION_2}")
set(VIEWER_XML_DESCRIPTION "    <p>${VIEWER_DESCRIPTION_1}</p>\n    <p>${VIEWER_DESCRIPTION_2}</p>")

set(linux_in "${PROJECT_SOURCE_DIR}/packaging/linux")
set(linux_out "${PROJECT_BINARY_DIR}/packaging/linux")
configure_file("${linux_in}/torus-viewer.in" "${linux_out}/torus-viewer" @ONLY)
configure_file("${linux_in}/${VIEWER_APP_ID}.desktop.in" "${linux_out}/${VIEWER_APP_ID}.desktop" @ONLY)
configure_file("${linux_in}/${VIEWER_APP_ID}.metainfo.xml.in" "${linux_out}/${VIEWER_APP_ID}.metainfo.xml" @ONLY)
configure_file("${linux_in}/torus-viewer.h2m.in" "${linux_out}/torus-viewer.h2m" @ONLY)
configure_file("${linux_in}/changelog.in" "${linux_out}/changelog" @ONLY)

# The changelog's latest entry and the AppStream releases name the version being packaged.
file(STRINGS "${linux_in}/changelog.in" changelog_top LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]*)\\)" changelog_version "${changelog_top}")
set(changelog_version "${CMAKE_MATCH_1}")
file(READ "${linux_in}/${VIEWER_APP_ID}.metainfo.xml.in" metainfo_text)
string(FIND "${metainfo_text}" "<release version=\"${PROJECT_VERSION}\"" metainfo_release)
if(NOT changelog_version STREQUAL PROJECT_VERSION OR metainfo_release EQUAL -1)
  set(release_note "Version ${PROJECT_VERSION} needs its own entry on top of packaging/linux/changelog.in "
                   "(it has ${changelog_version}) and a <release> in the AppStream metadata.")
  if(VIEWER_PACKAGING)
    message(FATAL_ERROR "${release_note}")
  else()
    message(WARNING "${release_note}")
  endif()
endif()

# Debian's copyright file (machine-readable format) carries the license text of LICENSE.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license_text)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?([^\n]*)\n\n" "" license_body "${license_text}")
set(license_holder "${CMAKE_MATCH_2}")
string(STRIP "${license_body}" license_body)
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body "${license_body}")
file(WRITE "${linux_out}/copyright.tmp"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${VIEWER_PACKAGE_NAME}\n"
  "Source: ${VIEWER_HOMEPAGE}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${license_holder}\n"
  "License: Expat\n"
  " ${license_body}\n")
configure_file("${linux_out}/copyright.tmp" "${linux_out}/copyright" COPYONLY)

# The manual page: help2man reads the built program's --help and --version and adds the prose
# of the include file. Its date is the release's (VIEWER_RELEASE_DATE, handed to help2man as
# SOURCE_DATE_EPOCH), so that every build of a release makes the same page.
find_program(HELP2MAN_PROGRAM help2man)
if(NOT HELP2MAN_PROGRAM)
  set(manual_note "help2man is missing (Debian: help2man): the manual page is not made")
  if(VIEWER_PACKAGING)
    message(FATAL_ERROR "${manual_note}")
  endif()
  message(STATUS "${manual_note}")
endif()
add_custom_command(OUTPUT "${linux_out}/torus-viewer.6"
  COMMAND "${CMAKE_COMMAND}" "-DHELP2MAN=${HELP2MAN_PROGRAM}" "-DPROGRAM=$<TARGET_FILE:torus-viewer>"
          "-DINCLUDE=${linux_out}/torus-viewer.h2m" "-DOUTPUT=${linux_out}/torus-viewer.6"
          "-DDATE=${VIEWER_RELEASE_DATE}" -P "${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake"
  DEPENDS torus-viewer "${linux_out}/torus-viewer.h2m" "${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake"
  COMMENT "Making the manual page with help2man"
  VERBATIM)

# Manual and changelog compressed as Debian wants them: gzip -9, no name or time stamp inside.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
set(compressed_names changelog)
if(HELP2MAN_PROGRAM)
  list(APPEND compressed_names torus-viewer.6)
endif()
foreach(name IN LISTS compressed_names)
  add_custom_command(OUTPUT "${linux_out}/${name}.gz"
    COMMAND "${GZIP_PROGRAM}" -9 -n -c "${linux_out}/${name}" > "${linux_out}/${name}.gz"
    DEPENDS "${linux_out}/${name}"
    COMMENT "Compressing ${name}")
  list(APPEND compressed "${linux_out}/${name}.gz")
endforeach()
add_custom_target(linux_install_files ALL DEPENDS ${compressed})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS torus-viewer torus-viewer-dialog RUNTIME DESTINATION "${VIEWER_PROGRAM_DIR}")
# A stripped install (cpack with CPACK_STRIP_FILES, cmake --install --strip) also drops the
# .comment and .note sections, as Debian's dh_strip does.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program torus-viewer torus-viewer-dialog)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VIEWER_PROGRAM_DIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()
install(PROGRAMS "${linux_out}/torus-viewer" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/data/BG.bmp" "${PROJECT_SOURCE_DIR}/data/Reflect.bmp"
        DESTINATION "${VIEWER_DATADIR}")
install(FILES "${linux_out}/${VIEWER_APP_ID}.desktop" DESTINATION "${VIEWER_APPLICATIONS_DIR}")
install(FILES "${linux_out}/${VIEWER_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
foreach(size 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/data/icons/torus-viewer-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${VIEWER_APP_ID}.png")
endforeach()
if(HELP2MAN_PROGRAM)
  install(FILES "${linux_out}/torus-viewer.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${linux_out}/copyright" "${linux_out}/changelog.gz"
        DESTINATION "${VIEWER_DOCDIR}")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${VIEWER_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VIEWER_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${VIEWER_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# From packaging/texts.cmake; a line of "." stands between the paragraphs.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VIEWER_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${VIEWER_DESCRIPTION_1}\n.\n${VIEWER_DESCRIPTION_2}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VIEWER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VIEWER_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
