# Tests of models/ and noise/ (label "noise"): the stub libraries of the binding table, the
# real libmufflet with its fixture models, and the model-mirror stand-in.
if(NOT TUVO_BUILD_TESTS)
  return()
endif()
set(_noise_stub_dir "${CMAKE_CURRENT_BINARY_DIR}/mufflet_stubs")
set(_noise_stubs)
foreach(_variant IN ITEMS abi2 noclean status7)
  add_library(mufflet_stub_${_variant} MODULE "${PROJECT_SOURCE_DIR}/testing/noise/stubs/stub_mufflet.cpp")
  set_target_properties(mufflet_stub_${_variant} PROPERTIES PREFIX "lib" OUTPUT_NAME "mufflet_${_variant}"
                        LIBRARY_OUTPUT_DIRECTORY "${_noise_stub_dir}" AUTOMOC OFF CXX_VISIBILITY_PRESET hidden)
  list(APPEND _noise_stubs mufflet_stub_${_variant})
endforeach()
target_compile_definitions(mufflet_stub_abi2 PRIVATE STUB_ABI=2)
target_compile_definitions(mufflet_stub_noclean PRIVATE STUB_ABI=1)
target_compile_definitions(mufflet_stub_status7 PRIVATE STUB_ABI=1 STUB_STATUS=7)

file(GLOB _noise_test_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/models/*_test.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/noise/*_test.cpp")
tuvo_add_tests(voice NAME noise LABELS noise FILES ${_noise_test_files}
               LIBS tuvo::testing_voice tuvo::testing_noise tuvo::stand_in)
add_dependencies(tuvo_voice_noise_tests mufflet ${_noise_stubs})
tuvo_test_path(_noise_lib "${PROJECT_BINARY_DIR}/lib/libmufflet.so")
tuvo_test_path(_noise_fixtures "${PROJECT_BINARY_DIR}/native/mufflet/fixtures")
tuvo_test_path(_noise_stub_rel "${_noise_stub_dir}")
target_compile_definitions(tuvo_voice_noise_tests PRIVATE TUVO_MUFFLET_LIBRARY="${_noise_lib}"
                           TUVO_MUFFLET_FIXTURES="${_noise_fixtures}" TUVO_MUFFLET_STUBS="${_noise_stub_rel}")
set_tests_properties(voice.noise PROPERTIES FIXTURES_REQUIRED mufflet_fixtures TIMEOUT 600)
