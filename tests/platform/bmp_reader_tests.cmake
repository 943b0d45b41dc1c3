# Tests of the BMP reader: fixtures made in code, and the public BMP Suite corpus.
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)

add_library(bmp_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/bmp_fixtures.cpp)
target_include_directories(bmp_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(bmp_reader_tests
  ${CMAKE_CURRENT_LIST_DIR}/bmp_reader_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_reader_corpus_tests.cpp)
target_compile_definitions(bmp_reader_tests PRIVATE BMPSUITE_DIR="${BMPSUITE_DIR}")
target_link_libraries(bmp_reader_tests PRIVATE bmp_reader bmp_fixtures PNG::PNG GTest::gtest_main Threads::Threads)
gtest_discover_tests(bmp_reader_tests DISCOVERY_TIMEOUT 60)
