# vestrel_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
# Tests run offscreen; the test main sets VESTREL_BIN_DIR and VESTREL_SOURCE_DIR
# when the environment does not.
function(vestrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)
endfunction()
