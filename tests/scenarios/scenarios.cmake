# Registers the black-box scenarios for one program: CTest asks the driver for its tests when it runs and makes each
# the test PREFIX.Suite.Name, so that a new scenario is never left out of a run.
include(GoogleTest)

# FILTER, a --gtest_filter expression, takes some of them: TodaysWindowsTest plays only in a prefix made for it.
#
#   gravola_add_scenarios(DRIVER target PREFIX name FILTER expr ENVIRONMENT NAME=value... [PROPERTIES property value...])
function(gravola_add_scenarios)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "DRIVER;PREFIX;FILTER" "ENVIRONMENT;PROPERTIES")
    set(tests ${arg_PREFIX}_scenarios)
    gtest_discover_tests(${arg_DRIVER} DISCOVERY_MODE PRE_TEST TEST_PREFIX ${arg_PREFIX}. TEST_LIST ${tests}
        TEST_FILTER ${arg_FILTER} PROPERTIES ${arg_PROPERTIES})
    # gtest_discover_tests flattens a list among its properties, and the environment is one: a script of its own,
    # which CTest reads after the tests are found, sets it.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${tests}_environment.cmake)
    file(GENERATE OUTPUT ${script} CONTENT "if(${tests})
    set_tests_properties(\${${tests}} PROPERTIES ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
