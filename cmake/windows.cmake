# The Windows build: the program's own code over the real Win32 API, GDI and WGL, with a static
# freeglut. Included by the top CMakeLists.txt when WIN32 holds; the Linux build never reads it.

# freeglut as a static library (scripts/install-windows-deps builds it from Debian's source).
# Code that includes GL/freeglut.h must see FREEGLUT_STATIC, or it expects the DLL's imports.
find_path(FREEGLUT_INCLUDE_DIR GL/freeglut.h HINTS ${WINDOWS_DEPS_PREFIX}/include)
find_library(FREEGLUT_STATIC_LIBRARY NAMES freeglut_static HINTS ${WINDOWS_DEPS_PREFIX}/lib)
if(NOT FREEGLUT_INCLUDE_DIR OR NOT FREEGLUT_STATIC_LIBRARY)
  message(FATAL_ERROR "No static freeglut for Windows found: run scripts/install-windows-deps "
                      "(or set WINDOWS_DEPS_PREFIX to where it was installed)")
endif()
add_library(GLUT::GLUT STATIC IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES
  IMPORTED_LOCATION ${FREEGLUT_STATIC_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEGLUT_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC
  INTERFACE_LINK_LIBRARIES "OpenGL::GLU;OpenGL::GL;winmm;gdi32;user32")
