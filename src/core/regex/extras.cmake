# The regex tests compare against node's RegExp through a script kept with the test data.
if(TARGET tuvo_core_regex_tests)
  tuvo_test_path(_regex_data "${CMAKE_CURRENT_SOURCE_DIR}/regex/testdata")
  target_compile_definitions(tuvo_core_regex_tests
                             PRIVATE TUVO_REGEX_TESTDATA="${_regex_data}")
endif()

tuvo_add_fuzz(regex SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/regex/regex_fuzz.cpp LIBS tuvo::core LABELS core
              RUNS 10000)
