# vestrel_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
# Tests run offscreen and with a private configuration root under the build tree.
function(vestrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VESTREL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VESTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()
