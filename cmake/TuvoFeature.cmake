# One static library per feature folder, one view library for its views/ subfolder,
# and test executables labelled for ctest.
#
#   tuvo_add_feature(model LIBS tuvo::core)
#       -> tuvo_model (alias tuvo::model): every .cpp below the folder except
#          *_test.cpp, *_fuzz.cpp, views/ and testdata/.
#   tuvo_add_feature_views(model LIBS Qt6::Widgets)
#       -> tuvo_model_views (alias tuvo::model_views) from views/.
#   tuvo_add_tests(model LABELS model doc [FILES a_test.cpp ...] [NAME suffix] [GUI] [LIBS ...])
#       -> tuvo_model[_suffix]_tests; without FILES every *_test.cpp outside views/.
#          GUI selects the QApplication test main and includes views/ tests.

set(TUVO_PCH_CORE "${PROJECT_SOURCE_DIR}/cmake/pch/core_pch.h")
set(TUVO_PCH_GUI "${PROJECT_SOURCE_DIR}/cmake/pch/gui_pch.h")

# Each precompiled header is compiled once, in a host target of its own, and reused by every
# target of its flavour: compiled per target it was a fifth of the compile time. Reuse needs
# the same compiler options as the host (-fPIE beside -fPIC is fine: the later -fPIC wins), and
# no definition of the host's that differs (such as Qt Test's QT_TESTCASE_BUILDDIR, so the test
# hosts link gtest but not Qt Test); -Winvalid-pch with -Werror fails the build otherwise.
#   core, gui:           libraries and views
#   test_core, test_gui: test programs, with gtest
function(tuvo_use_pch target flavour)
  set(_host tuvo_pch_${flavour})
  if(NOT TARGET ${_host})
    set(_src "${PROJECT_BINARY_DIR}/pch/${_host}.cpp")
    file(CONFIGURE OUTPUT "${_src}" CONTENT "// Compiles the shared precompiled header only.\n")
    add_library(${_host} OBJECT "${_src}")
    set_target_properties(${_host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(flavour STREQUAL "core")
      target_link_libraries(${_host} PRIVATE Qt6::Core tuvo_warnings)
      target_precompile_headers(${_host} PRIVATE "${TUVO_PCH_CORE}")
    elseif(flavour STREQUAL "gui")
      target_link_libraries(${_host} PRIVATE Qt6::Widgets tuvo_warnings)
      target_precompile_headers(${_host} PRIVATE "${TUVO_PCH_GUI}")
    elseif(flavour STREQUAL "test_core")
      target_link_libraries(${_host} PRIVATE Qt6::Core GTest::gtest tuvo_warnings)
      target_precompile_headers(${_host} PRIVATE "${TUVO_PCH_CORE}" "<gtest/gtest.h>")
    elseif(flavour STREQUAL "test_gui")
      target_link_libraries(${_host} PRIVATE Qt6::Widgets GTest::gtest tuvo_warnings)
      target_precompile_headers(${_host} PRIVATE "${TUVO_PCH_GUI}" "<gtest/gtest.h>")
    else()
      message(FATAL_ERROR "tuvo_use_pch: unknown flavour ${flavour}")
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_host})
endfunction()

# Sources of a folder, leaving out tests, fuzz targets, test data, main.cpp and
# nested folders that are features of their own (they have a CMakeLists.txt).
function(_tuvo_glob out dir)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  list(FILTER _files EXCLUDE REGEX "(_test|_fuzz)\\.cpp$")
  list(FILTER _files EXCLUDE REGEX "/testdata/")
  list(FILTER _files EXCLUDE REGEX "^${dir}/main\\.cpp$")
  file(GLOB_RECURSE _nested CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  foreach(_cm IN LISTS _nested)
    get_filename_component(_sub "${_cm}" DIRECTORY)
    list(FILTER _files EXCLUDE REGEX "^${_sub}/")
  endforeach()
  set(${out} "${_files}" PARENT_SCOPE)
endfunction()

function(tuvo_add_feature name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  _tuvo_glob(_src "${CMAKE_CURRENT_SOURCE_DIR}")
  list(FILTER _src EXCLUDE REGEX "/views/")
  add_library(tuvo_${name} STATIC ${_src})
  add_library(tuvo::${name} ALIAS tuvo_${name})
  target_include_directories(tuvo_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(tuvo_${name} PUBLIC Qt6::Core ${ARG_LIBS} PRIVATE tuvo_warnings)
  tuvo_use_pch(tuvo_${name} core)
endfunction()

function(tuvo_add_feature_views name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  _tuvo_glob(_src "${CMAKE_CURRENT_SOURCE_DIR}/views")
  add_library(tuvo_${name}_views STATIC ${_src})
  add_library(tuvo::${name}_views ALIAS tuvo_${name}_views)
  target_link_libraries(tuvo_${name}_views PUBLIC tuvo::${name} Qt6::Widgets ${ARG_LIBS}
                        PRIVATE tuvo_warnings)
  tuvo_use_pch(tuvo_${name}_views gui)
endfunction()

function(tuvo_add_tests name)
  if(NOT TUVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "NAME" "LABELS;FILES;LIBS" ${ARGN})
  if(ARG_FILES)
    set(_tests ${ARG_FILES})
  else()
    file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    if(NOT ARG_GUI)
      list(FILTER _tests EXCLUDE REGEX "/views/")
    endif()
  endif()
  set(_target tuvo_${name}_tests)
  if(ARG_NAME)
    set(_target tuvo_${name}_${ARG_NAME}_tests)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS ${name})
  endif()
  add_executable(${_target} ${_tests})
  if(ARG_GUI)
    target_link_libraries(${_target} PRIVATE tuvo::test_main_gui tuvo::${name}_views)
    tuvo_use_pch(${_target} test_gui)
    # Screenshots for a person to look at, never compared.
    target_compile_definitions(${_target} PRIVATE TUVO_ARTEFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artefacts")
  else()
    target_link_libraries(${_target} PRIVATE tuvo::test_main)
    tuvo_use_pch(${_target} test_core)
  endif()
  target_link_libraries(${_target} PRIVATE tuvo::${name} tuvo::testing ${ARG_LIBS} tuvo_warnings)
  # Test files compiled in batches share the parse of their headers.
  # Batches share one anonymous namespace: test files give their helpers distinct names or
  # take them from a shared testdata header.
  set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_definitions(${_target} PRIVATE
    TUVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    TEST_LIST ${_target}_TESTS)
  # gtest_discover_tests keeps only the first of several labels, so the labels are set by
  # a ctest include file that runs after the discovered tests are added.
  set(_labels_file "${CMAKE_CURRENT_BINARY_DIR}/${_target}_labels.cmake")
  file(WRITE "${_labels_file}"
    "foreach(_t IN LISTS ${_target}_TESTS)\n"
    "  set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_labels_file}")
endfunction()
