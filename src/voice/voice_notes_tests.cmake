# Tests of recorder/ and transcription/ (label "voicenotes"): the recorder with its recovery
# and sweep, the transcription queue, the engine policy with the consent, the summarisers.
if(NOT TUVO_BUILD_TESTS)
  return()
endif()
file(GLOB _voice_notes_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/recorder/*_test.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/transcription/*_test.cpp")
tuvo_add_tests(voice NAME notes LABELS voicenotes FILES ${_voice_notes_tests} LIBS tuvo::testing_voice)
if(TARGET tuvo_voice_notes_tests)
  tuvo_test_path(_notes_rig "${PROJECT_SOURCE_DIR}/testing/voice/pulse_rig.sh")
  target_compile_definitions(tuvo_voice_notes_tests PRIVATE TUVO_PULSE_RIG="${_notes_rig}")
endif()
