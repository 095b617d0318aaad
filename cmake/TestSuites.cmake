# Registers one ctest test per GoogleTest suite of a test binary, found when ctest runs (the
# binary is asked for its list then, as the binary may change between configure and test).
# A process per suite rather than per test: every process pays for the headless runtime and
# the GL driver to start (several times more under the sanitizers) while the tests of a suite
# are built to share one process.
function(lidomere_test_suites target)
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${_script}" CONTENT "
set(_bin \"$<TARGET_FILE:${target}>\")
if(NOT EXISTS \"\${_bin}\")
  add_test(${target}_NOT_BUILT \"\${_bin}\")
  return()
endif()
execute_process(COMMAND \"\${_bin}\" --gtest_list_tests
                WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\"
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  # Shows why the list could not be had, and fails.
  add_test(${target}_LIST_FAILED \"\${_bin}\" --gtest_list_tests)
  return()
endif()
string(REPLACE \"\\n\" \";\" _lines \"\${_out}\")
foreach(_line IN LISTS _lines)
  # Suite lines start in the first column and end in a dot (a typed suite adds a comment).
  if(_line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
    set(_suite \"\${CMAKE_MATCH_1}\")
    add_test(\"\${_suite}\" \"\${_bin}\" \"--gtest_filter=\${_suite}.*\")
    set_tests_properties(\"\${_suite}\" PROPERTIES WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()
