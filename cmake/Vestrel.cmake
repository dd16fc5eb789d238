# vestrel_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
# Tests run offscreen; the test main sets VESTREL_BIN_DIR and VESTREL_SOURCE_DIR
# when the environment does not.
function(vestrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support)
  # The libraries a test loads find the test's dialog hook by name (tests/support/gui_main.cpp).
  target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=VestrelHostDialog)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)
endfunction()

# vestrel_version_block(TARGET DESCRIPTION text [VERSION x.y.z.w] [PRODUCT text]):
# gives a binary the version block that the linked-libraries dialog reads
# from the file (platform/system/VersionBlock.h): a section of NUL-ended
# "Key=Value" texts, compiled from a generated source.
set(VESTREL_FILE_VERSION "1.0.0.0")
function(vestrel_version_block target)
  cmake_parse_arguments(V "" "DESCRIPTION;VERSION;PRODUCT" "" ${ARGN})
  if(NOT V_VERSION)
    set(V_VERSION ${VESTREL_FILE_VERSION})
  endif()
  if(NOT V_PRODUCT)
    set(V_PRODUCT "CORVANE VUV")
  endif()
  get_target_property(out_name ${target} OUTPUT_NAME)
  if(NOT out_name)
    set(out_name ${target})
  endif()
  get_target_property(prefix ${target} PREFIX)
  get_target_property(suffix ${target} SUFFIX)
  if(NOT prefix)
    set(prefix "")
  endif()
  if(NOT suffix)
    set(suffix "")
  endif()
  string(TIMESTAMP year "%Y" UTC)
  set(block "")
  foreach(pair
      "CompanyName=Corvane S.A.S."
      "FileDescription=${V_DESCRIPTION}"
      "FileVersion=${V_VERSION}"
      "InternalName=${out_name}"
      "LegalCopyright=Copyright (C) ${year} Corvane S.A.S."
      "OriginalFileName=${prefix}${out_name}${suffix}"
      "ProductName=${V_PRODUCT}"
      "ProductVersion=${V_VERSION}")
    string(REPLACE "\\" "\\\\" pair "${pair}")
    string(REPLACE "\"" "\\\"" pair "${pair}")
    string(APPEND block "\n  \"${pair}\\0\"")
  endforeach()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.c)
  file(CONFIGURE OUTPUT ${src} CONTENT
"/* Generated: the version block of ${target}. */
__attribute__((section(\".vestrel.version\"), used))
static const char vestrel_version_block[] =@block@;
" @ONLY)
  target_sources(${target} PRIVATE ${src})
endfunction()
