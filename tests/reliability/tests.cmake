# Reliability tests: fuzz regressions replayed through the fuzz targets' entry functions, the
# bad-saved-data table, the short soak and the kill test of `rooftop sim`.
file(GLOB RT_RELIABILITY_SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_reliability ${RT_RELIABILITY_SRC}
  ${CMAKE_SOURCE_DIR}/fuzz/FuzzEntries.cpp ${CMAKE_SOURCE_DIR}/app/SimScript.cpp ${CMAKE_SOURCE_DIR}/app/GameApp.cpp)
target_link_libraries(test_reliability PRIVATE rt_game GTest::gtest GTest::gtest_main)
target_include_directories(test_reliability PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/fuzz
  ${CMAKE_SOURCE_DIR}/app)
target_compile_definitions(test_reliability PRIVATE ROOFTOP_CONTENT_DIR="${ROOFTOP_CONTENT_DIR}"
  ROOFTOP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ROOFTOP_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}"
  ROOFTOP_BIN_PATH="$<TARGET_FILE:rooftop>")
add_dependencies(test_reliability rooftop)
gtest_discover_tests(test_reliability DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT ROOFTOP_QUIET=1)
