# What Windows shows of the program, and what its two packages are made from. Included by the top
# CMakeLists.txt for the Windows build, after the torus-viewer target exists.
#
# - torus-viewer.rc: the executable's icon (the one Explorer, the Start-menu shortcut and the
#   list of installed programs show; the window class keeps the system's own icon), its
#   version record and its application manifest (torus-viewer.manifest), compiled in by MinGW's
#   windres;
# - README.txt and installer.nsi: the text that ships beside the program and the NSIS script of
#   the installer. scripts/package-windows stages the files, zips them and runs makensis.
# All of them are configured here, so the version comes from project() and nowhere else.
enable_language(RC)

# The product's name and its publisher come from packaging/texts.txt (cmake/texts.cmake), as on
# Linux; the version record's copyright names the license too.
set(VIEWER_COPYRIGHT "Copyright (c) 2026 ${VIEWER_PUBLISHER}. MIT License.")
set(VIEWER_ICON_FILE ${PROJECT_SOURCE_DIR}/data/icons/torus-viewer.ico)
if(NOT EXISTS ${VIEWER_ICON_FILE})
  message(FATAL_ERROR "The program's icon is missing: ${VIEWER_ICON_FILE}")
endif()

set(windows_package_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(VIEWER_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.manifest)
configure_file(${windows_package_dir}/torus-viewer.manifest.in ${VIEWER_MANIFEST_FILE} @ONLY)
configure_file(${windows_package_dir}/torus-viewer.rc.in ${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.rc @ONLY)
configure_file(${windows_package_dir}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt @ONLY)
configure_file(${windows_package_dir}/installer.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/package/installer.nsi @ONLY)

target_sources(torus-viewer PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.rc)
# windres reads the icon and the manifest, but CMake's scanner does not see them: a change of
# either must rebuild the .rc.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/torus-viewer.rc PROPERTIES
  OBJECT_DEPENDS "${VIEWER_ICON_FILE};${VIEWER_MANIFEST_FILE}")
