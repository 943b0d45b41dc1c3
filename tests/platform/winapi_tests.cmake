# Tests of the Win32 subset over SDL2, against a real X server (Xvfb) and real Mesa GL.
find_package(X11 REQUIRED)

add_library(winapi_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/winapi_test_support.cpp)
target_include_directories(winapi_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_sources(winapi_test_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/winapi_test_x11.cpp)
target_link_libraries(winapi_test_support PUBLIC platform SDL2::SDL2 GTest::gtest X11::X11)

add_executable(winapi_tests
  ${CMAKE_CURRENT_LIST_DIR}/winapi_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winapi_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winapi_gl_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winapi_seam_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winapi_messagebox_test.cpp)
target_link_libraries(winapi_tests PRIVATE winapi_test_support GTest::gtest_main)
gtest_discover_tests(winapi_tests TEST_PREFIX "winapi." PROPERTIES LABELS platform TIMEOUT 120)

# Display modes need a screen of a particular size: each group runs on its own Xvfb server.
add_executable(winapi_display_tests ${CMAKE_CURRENT_LIST_DIR}/winapi_display_test.cpp)
target_link_libraries(winapi_display_tests PRIVATE winapi_test_support GTest::gtest_main)
set(with_xvfb ${CMAKE_CURRENT_LIST_DIR}/with-xvfb.sh)
add_test(NAME winapi.display.exact_screen
  COMMAND ${with_xvfb} 1024x768 $<TARGET_FILE:winapi_display_tests> --gtest_filter=ExactScreen*)
add_test(NAME winapi.display.larger_screen
  COMMAND ${with_xvfb} 1280x1024 $<TARGET_FILE:winapi_display_tests> --gtest_filter=LargerScreen.*)
set_tests_properties(winapi.display.exact_screen winapi.display.larger_screen PROPERTIES
  LABELS platform TIMEOUT 120)
