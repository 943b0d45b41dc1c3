# What Windows shows of the program, and what its two packages are made from. Included by the top
# CMakeLists.txt for the Windows build, after the torus-viewer target exists.
#
# - torus-viewer.rc: the executable's icon (the one Explorer, the Start-menu shortcut and the
#   list of installed programs show; the window class keeps the system's own icon), its
#   version record and its application manifest (torus-viewer.manifest), compiled in by MinGW's
#   windres;
# - README.txt and installer.nsi: the text that ships beside the program and the NSIS script of
#   the installer. scripts/package-windows stages the files (with LICENSE and
#   packaging/windows/THIRD-PARTY-NOTICES.txt), zips them and runs makensis.
# All of them are configured here, so the version comes from project() and nowhere else.
enable_language(RC)

# The product's name and its publisher come from packaging/texts.cmake, as on Linux; the version
# record's copyright names the license too.
set(VIEWER_COPYRIGHT "Copyright (c) 2026 ${VIEWER_PUBLISHER}. MIT License.")
set(VIEWER_ICON_FILE ${PROJECT_SOURCE_DIR}/data/icons/torus-viewer.ico)
if(NOT EXISTS ${VIEWER_ICON_FILE})
  message(FATAL_ERROR "The program's icon is missing: ${VIEWER_ICON_FILE}")
endif()

set(windows_package_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(VIEWER_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.manifest)
configure_file(${windows_package_dir}/torus-viewer.manifest.in ${VIEWER_MANIFEST_FILE} @ONLY)
configure_file(${windows_package_dir}/torus-viewer.rc.in ${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.rc @ONLY)
configure_file(${windows_package_dir}/installer.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/package/installer.nsi @ONLY)

# README.txt: the shared description (plain ASCII: "x" for the multiplication sign), the prose of
# README.txt.in, and what the Windows program's --help prints. This build cannot start the
# program it makes, so the help's own sources are compiled for the build machine
# (print_help.cpp) with the Windows text chosen, and their output goes in.
string(REPLACE "×" "x" VIEWER_TXT_DESCRIPTION_1 "${VIEWER_DESCRIPTION_1}")
string(REPLACE "×" "x" VIEWER_TXT_DESCRIPTION_2 "${VIEWER_DESCRIPTION_2}")
set(VIEWER_HELP_TEXT "@VIEWER_HELP_TEXT@")  # kept for the build step below
set(readme_template ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt.in)
configure_file(${windows_package_dir}/README.txt.in ${readme_template} @ONLY)
find_program(HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
if(NOT HOST_CXX)
  message(FATAL_ERROR "No C++ compiler for the build machine (Debian: g++): README.txt holds "
                      "the help, which a program built for this machine prints")
endif()
set(help_sources
  ${PROJECT_SOURCE_DIR}/src/shell/help_text.cpp
  ${PROJECT_SOURCE_DIR}/src/controls/key_help.cpp
  ${windows_package_dir}/print_help.cpp)
set(print_help ${CMAKE_CURRENT_BINARY_DIR}/print-help-host)
set(help_file ${CMAKE_CURRENT_BINARY_DIR}/package/help.txt)
add_custom_command(OUTPUT ${help_file}
  COMMAND ${HOST_CXX} -std=c++17 -DVIEWER_HELP_FOR_WINDOWS -I${PROJECT_SOURCE_DIR}/src
          ${help_sources} -o ${print_help}
  COMMAND ${print_help} ${help_file}
  DEPENDS ${help_sources} ${PROJECT_SOURCE_DIR}/src/shell/help_text.h
          ${PROJECT_SOURCE_DIR}/src/controls/key_help.h ${PROJECT_SOURCE_DIR}/src/platform/winapi.h
  COMMENT "The Windows program's help, for README.txt"
  VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${readme_template} -DHELP=${help_file}
          -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/package/README.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/readme_txt.cmake
  DEPENDS ${readme_template} ${help_file} ${PROJECT_SOURCE_DIR}/cmake/readme_txt.cmake
  VERBATIM)
add_custom_target(windows_readme ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt)

target_sources(torus-viewer PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.rc)
# windres reads the icon and the manifest, but CMake's scanner does not see them: a change of
# either must rebuild the .rc.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.rc PROPERTIES
  OBJECT_DEPENDS "${VIEWER_ICON_FILE};${VIEWER_MANIFEST_FILE}")
