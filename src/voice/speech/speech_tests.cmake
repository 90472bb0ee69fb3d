# Tests of speech/ (label "speech"): languages, the transcribers and their registry.
if(NOT TUVO_BUILD_TESTS)
  return()
endif()
file(GLOB _speech_test_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/speech/*_test.cpp")
tuvo_add_tests(voice NAME speech LABELS speech FILES ${_speech_test_files} LIBS tuvo::testing_voice)
