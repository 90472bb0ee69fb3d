# One static library per feature folder, one view library for its views/ subfolder,
# and test executables labelled for ctest.
#
#   tuvo_add_feature(model LIBS tuvo::core)
#       -> tuvo_model (alias tuvo::model): every .cpp below the folder except
#          *_test.cpp, *_fuzz.cpp, views/ and testdata/.
#   tuvo_add_feature_views(model LIBS Qt6::Widgets [VIEW_DIRS wiring ...])
#       -> tuvo_model_views (alias tuvo::model_views) from views/ and the other folders named,
#          which tuvo_add_feature(... VIEW_DIRS ...) then leaves out of the logic library.
#   tuvo_add_tests(model LABELS model doc [FILES a_test.cpp ...] [NAME suffix] [TEST name] [GUI] [LIBS ...]
#                  [ALONE])
#       -> the ctest test model[.suffix] (or TEST's name), running the folder's shared test
#          executable tuvo_model_pool[_views]_tests on the suites of its files; with ALONE, or
#          when a CMakeLists.txt names tuvo_model[_suffix]_tests, an executable of that name.
#          Without FILES every *_test.cpp outside views/.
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
# Test programs compile at -O0 in Release: they are nearly half of the compile time, optimising
# them saves little of their run time, and the code under test keeps its optimised build.
function(tuvo_use_pch target flavour)
  set(_host tuvo_pch_${flavour})
  set(_extra)
  if(flavour MATCHES "^test_" AND CMAKE_BUILD_TYPE STREQUAL "Release")
    set(_extra -O0)
  endif()
  # clang's precompiled headers differ byte for byte between clones and have no checksum to
  # stand in for them (see _tuvo_pch_sum), so every file using one missed the compiler cache in
  # each fresh clone: the fuzz build, a few libraries, compiles without them.
  if(TUVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE ${_extra})
    return()
  endif()
  if(NOT TARGET ${_host})
    set(_src "${PROJECT_BINARY_DIR}/pch/${_host}.cpp")
    file(CONFIGURE OUTPUT "${_src}" CONTENT "// Compiles the shared precompiled header only.\n")
    add_library(${_host} OBJECT "${_src}")
    set_target_properties(${_host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(TUVO_CCACHE_PREPROCESSING)
      set_target_properties(${_host} PROPERTIES CXX_COMPILER_LAUNCHER "${TUVO_CCACHE_PREPROCESSING}")
    endif()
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
    target_compile_options(${_host} PRIVATE ${_extra})
    _tuvo_pch_sum(${_host} ${_extra})
  endif()
  target_compile_options(${target} PRIVATE ${_extra})
  target_precompile_headers(${target} REUSE_FROM ${_host})
  if(TARGET ${_host}_sum)
    add_dependencies(${target} ${_host}_sum)
  endif()
endfunction()

# A precompiled header differs byte for byte between two builds of the same text, so the compiler
# cache would miss every file that uses it in a fresh clone. With CCACHE_PCH_EXTSUM it hashes
# "<header>.gch.sum" instead: here, the checksum of the header's preprocessed text (no paths in
# it), remade whenever one of the headers it reads changes. Further arguments are the host's own
# compiler options that change the preprocessed text (-O0 drops __OPTIMIZE__).
function(_tuvo_pch_sum host)
  if(NOT TUVO_CCACHE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${host}.dir")
  set(_hxx "${_dir}/cmake_pch.hxx")
  set(_sum "${_hxx}.gch.sum")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
  separate_arguments(_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_config}}")
  set(_incs "$<TARGET_PROPERTY:${host},INCLUDE_DIRECTORIES>")
  set(_defs "$<TARGET_PROPERTY:${host},COMPILE_DEFINITIONS>")
  add_custom_command(OUTPUT "${_sum}"
    COMMAND "${CMAKE_CXX_COMPILER}" ${_flags} ${ARGN} -std=c++20 -fPIC
            "$<$<BOOL:${_incs}>:-I$<JOIN:${_incs},;-I>>" "$<$<BOOL:${_defs}>:-D$<JOIN:${_defs},;-D>>"
            -E -P -MD -MF "${_sum}.d" -MT "${_sum}" -x c++-header "${_hxx}" -o "${_sum}.ii"
    COMMAND "${CMAKE_COMMAND}" "-DIN=${_sum}.ii" "-DOUT=${_sum}"
            -P "${PROJECT_SOURCE_DIR}/cmake/pch/write_sum.cmake"
    DEPFILE "${_sum}.d"
    COMMENT "Checksum of the ${host} precompiled header for the compiler cache"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${host}_sum DEPENDS "${_sum}")
  add_dependencies(${host} ${host}_sum)
endfunction()

# Compiles a target's .cpp files in batches that share the parse of their headers. CMake's own
# unity files name the sources by absolute path, so no two clones hash alike in the compiler
# cache; these batches name them relative to the batch file. Batches share one anonymous
# namespace: files of one library give their file-local helpers distinct names.
# AUTOMOC costs a scan and a compile per target even when nothing needs moc; turn it off for
# targets whose sources (and the headers beside them) declare no meta-object.
function(tuvo_moc_only_if_needed target)
  get_target_property(_automoc ${target} AUTOMOC)
  get_target_property(_all ${target} SOURCES)
  if(NOT _automoc OR NOT _all)
    return()
  endif()
  get_target_property(_base ${target} SOURCE_DIR)
  foreach(_s IN LISTS _all)
    if(NOT _s MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    get_filename_component(_abs "${_s}" ABSOLUTE BASE_DIR "${_base}")
    string(REGEX REPLACE "\\.cpp$" ".h" _header "${_abs}")
    foreach(_f IN ITEMS "${_abs}" "${_header}")
      if(EXISTS "${_f}")
        file(STRINGS "${_f}" _hit LIMIT_COUNT 1
             REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include \"[^\"]*\\.moc\"")
        if(_hit)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

function(tuvo_unity target batch)
  tuvo_moc_only_if_needed(${target})
  get_target_property(_all ${target} SOURCES)
  set(_srcs "")
  foreach(_s IN LISTS _all)
    if(_s MATCHES "\\.cpp$")
      get_filename_component(_abs "${_s}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND _srcs "${_abs}")
    endif()
  endforeach()
  list(LENGTH _srcs _count)
  if(_count LESS 2)
    return()
  endif()
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/unity")
  set(_n 0)
  set(_i 0)
  set(_text "")
  set(_batches "")
  foreach(_abs IN LISTS _srcs)
    file(RELATIVE_PATH _rel "${_dir}" "${_abs}")
    string(APPEND _text "#include \"${_rel}\"\n")
    set_source_files_properties("${_abs}" PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR _i "${_i} + 1")
    if(_i EQUAL batch)
      set(_file "${_dir}/${target}_${_n}.cpp")
      file(CONFIGURE OUTPUT "${_file}" CONTENT "${_text}" @ONLY)
      list(APPEND _batches "${_file}")
      math(EXPR _n "${_n} + 1")
      set(_i 0)
      set(_text "")
    endif()
  endforeach()
  # moc's output compiles inside the last batch instead of in a file of its own: one compiler
  # start and one pass over the target's headers fewer per target.
  get_target_property(_automoc ${target} AUTOMOC)
  if(_automoc)
    set(_mocs "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp")
    set_source_files_properties("${_mocs}" PROPERTIES HEADER_FILE_ONLY ON)
    if(_i EQUAL 0)
      math(EXPR _n "${_n} - 1")
      file(READ "${_dir}/${target}_${_n}.cpp" _text)
      list(POP_BACK _batches)
      set(_i 1)
    endif()
    string(APPEND _text "#include \"../${target}_autogen/mocs_compilation.cpp\"\n")
  endif()
  if(_i GREATER 0)
    set(_file "${_dir}/${target}_${_n}.cpp")
    file(CONFIGURE OUTPUT "${_file}" CONTENT "${_text}" @ONLY)
    list(APPEND _batches "${_file}")
  endif()
  target_sources(${target} PRIVATE ${_batches})
  # A batched .cpp counts as a header to GCC, which then flags every coroutine frame or
  # class that holds a type from the file's anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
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
  cmake_parse_arguments(ARG "" "" "LIBS;VIEW_DIRS" ${ARGN})
  _tuvo_glob(_src "${CMAKE_CURRENT_SOURCE_DIR}")
  list(FILTER _src EXCLUDE REGEX "/views/")
  foreach(_dir IN LISTS ARG_VIEW_DIRS)
    list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/")
  endforeach()
  add_library(tuvo_${name} STATIC ${_src})
  add_library(tuvo::${name} ALIAS tuvo_${name})
  target_include_directories(tuvo_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(tuvo_${name} PUBLIC Qt6::Core ${ARG_LIBS} PRIVATE tuvo_warnings)
  tuvo_use_pch(tuvo_${name} core)
  tuvo_unity(tuvo_${name} 16)
endfunction()

function(tuvo_add_feature_views name)
  cmake_parse_arguments(ARG "" "" "LIBS;VIEW_DIRS" ${ARGN})
  _tuvo_glob(_src "${CMAKE_CURRENT_SOURCE_DIR}/views")
  foreach(_dir IN LISTS ARG_VIEW_DIRS)
    _tuvo_glob(_more "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}")
    list(APPEND _src ${_more})
  endforeach()
  add_library(tuvo_${name}_views STATIC ${_src})
  add_library(tuvo::${name}_views ALIAS tuvo_${name}_views)
  target_link_libraries(tuvo_${name}_views PUBLIC tuvo::${name} Qt6::Widgets ${ARG_LIBS}
                        PRIVATE tuvo_warnings)
  tuvo_use_pch(tuvo_${name}_views gui)
  tuvo_unity(tuvo_${name}_views 16)
endfunction()

# A path for a test program's compiled-in definitions, relative to the program's folder (the
# test mains start there), so the compiler cache hashes every clone's test files alike.
function(tuvo_test_path out path)
  file(RELATIVE_PATH _rel "${CMAKE_CURRENT_BINARY_DIR}" "${path}")
  if(_rel STREQUAL "")
    set(_rel ".")
  endif()
  set(${out} "${_rel}" PARENT_SCOPE)
endfunction()

# Test programs of one folder share an executable, one for those with the QApplication main and
# one for the others: a program of its own cost a compile of its files apart from the others, an
# automoc pass and a link. Each call still gives its own ctest test (name, labels, properties),
# which runs the shared executable with a filter on the suites its files define. A call whose
# target name (tuvo_<name>[_<NAME>]_tests) a CMakeLists.txt names, e.g. for a definition of its
# own, keeps an executable of its own, as does one given ALONE.
function(_tuvo_named_targets out)
  get_property(_text GLOBAL PROPERTY TUVO_CMAKELISTS_TEXT)
  get_property(_done GLOBAL PROPERTY TUVO_CMAKELISTS_TEXT_DONE)
  if(NOT _done)
    file(GLOB_RECURSE _lists "${PROJECT_SOURCE_DIR}/src/*.cmake" "${PROJECT_SOURCE_DIR}/src/*CMakeLists.txt"
         "${PROJECT_SOURCE_DIR}/testing/*.cmake" "${PROJECT_SOURCE_DIR}/testing/*CMakeLists.txt"
         "${PROJECT_SOURCE_DIR}/bench/*.cmake" "${PROJECT_SOURCE_DIR}/bench/*CMakeLists.txt"
         "${PROJECT_SOURCE_DIR}/native/*.cmake" "${PROJECT_SOURCE_DIR}/native/*CMakeLists.txt"
         "${PROJECT_SOURCE_DIR}/CMakeLists.txt")
    set(_text "")
    foreach(_l IN LISTS _lists)
      file(STRINGS "${_l}" _hits REGEX "tuvo_[A-Za-z0-9_]+_tests")
      foreach(_h IN LISTS _hits)
        string(REGEX MATCHALL "tuvo_[A-Za-z0-9_]+_tests" _names "${_h}")
        list(APPEND _text ${_names})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _text)
    set_property(GLOBAL PROPERTY TUVO_CMAKELISTS_TEXT "${_text}")
    set_property(GLOBAL PROPERTY TUVO_CMAKELISTS_TEXT_DONE TRUE)
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

# The gtest filter that selects the cases the given files define: their suites by name, typed
# and parameterised ones with the prefixes gtest gives them.
function(_tuvo_suite_filter out)
  set(_pats "")
  foreach(_f IN LISTS ARGN)
    file(STRINGS "${_f}" _lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(_l IN LISTS _lines)
      if(NOT _l MATCHES "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
        message(FATAL_ERROR "${_f}: a test whose suite is not on the line of its macro: ${_l}")
      endif()
      set(_suite "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_1 STREQUAL "TEST_P")
        list(APPEND _pats "${_suite}.*" "*/${_suite}.*")
      elseif(CMAKE_MATCH_1 MATCHES "^TYPED_TEST")
        list(APPEND _pats "${_suite}/*" "*/${_suite}/*")
      else()
        list(APPEND _pats "${_suite}.*")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _pats)
  list(JOIN _pats ":" _filter)
  set(${out} "${_filter}" PARENT_SCOPE)
endfunction()

function(_tuvo_test_target target gui name)
  add_executable(${target})
  if(gui)
    target_link_libraries(${target} PRIVATE tuvo::test_main_gui tuvo::${name}_views)
    tuvo_use_pch(${target} test_gui)
    # Screenshots for a person to look at, never compared.
    target_compile_definitions(${target} PRIVATE TUVO_ARTEFACT_DIR="artefacts")
  else()
    target_link_libraries(${target} PRIVATE tuvo::test_main)
    tuvo_use_pch(${target} test_core)
  endif()
  target_link_libraries(${target} PRIVATE tuvo::${name} tuvo::testing tuvo_warnings)
  tuvo_test_path(_data "${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  tuvo_test_path(_root "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE TUVO_TEST_DATA_DIR="${_data}" TUVO_SOURCE_DIR="${_root}")
  # Test files give their helpers distinct names or take them from a shared testdata header:
  # the files of a folder's programs share batches.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tuvo_unity [[${target}]] 16)")
endfunction()

function(tuvo_add_tests name)
  if(NOT TUVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI;ALONE" "NAME;TEST" "LABELS;FILES;LIBS" ${ARGN})
  if(ARG_FILES)
    set(_tests "")
    foreach(_f IN LISTS ARG_FILES)
      get_filename_component(_abs "${_f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND _tests "${_abs}")
    endforeach()
  else()
    file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    if(NOT ARG_GUI)
      list(FILTER _tests EXCLUDE REGEX "/views/")
    endif()
    # A nested folder with a CMakeLists.txt is a feature of its own, with its own tests.
    file(GLOB_RECURSE _nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    foreach(_cm IN LISTS _nested)
      get_filename_component(_sub "${_cm}" DIRECTORY)
      list(FILTER _tests EXCLUDE REGEX "^${_sub}/")
    endforeach()
  endif()
  set(_target tuvo_${name}_tests)
  if(ARG_NAME)
    set(_target tuvo_${name}_${ARG_NAME}_tests)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS ${name})
  endif()
  set(_test ${name})
  if(ARG_NAME)
    set(_test ${name}.${ARG_NAME})
  endif()
  if(ARG_TEST)
    set(_test ${ARG_TEST})
  endif()
  _tuvo_named_targets(_named)
  if(ARG_ALONE OR _target IN_LIST _named)
    _tuvo_test_target(${_target} "${ARG_GUI}" ${name})
    target_sources(${_target} PRIVATE ${_tests})
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS})
    tuvo_add_gtest_program(${_test} ${_target} LABELS ${ARG_LABELS})
    return()
  endif()
  if(ARG_GUI)
    set(_key TUVO_TEST_POOL_GUI_${name})
  else()
    set(_key TUVO_TEST_POOL_${name})
  endif()
  get_directory_property(_pool ${_key})
  if(NOT _pool)
    if(ARG_GUI)
      set(_pool tuvo_${name}_pool_views_tests)
    else()
      set(_pool tuvo_${name}_pool_tests)
    endif()
    set(_base ${_pool})
    set(_n 1)
    while(TARGET ${_pool})
      math(EXPR _n "${_n} + 1")
      string(REGEX REPLACE "_tests$" "${_n}_tests" _pool "${_base}")
    endwhile()
    set_directory_properties(PROPERTIES ${_key} ${_pool})
    _tuvo_test_target(${_pool} "${ARG_GUI}" ${name})
  endif()
  target_sources(${_pool} PRIVATE ${_tests})
  target_link_libraries(${_pool} PRIVATE ${ARG_LIBS})
  _tuvo_suite_filter(_filter ${_tests})
  if(NOT _filter)
    message(FATAL_ERROR "tuvo_add_tests(${name} ${ARG_NAME}): no test suite found in ${_tests}")
  endif()
  tuvo_add_gtest_program(${_test} ${_pool} LABELS ${ARG_LABELS} ARGS "--gtest_filter=${_filter}")
endfunction()

# One ctest test per test program: a process per test case cost more than most cases (a Qt
# application starts for each), so each program runs its cases in one process. Every case's
# result is written to test-results/<name>.xml; scripts/test-report sums them up.
#   tuvo_add_gtest_program(name target [LABELS ...] [PROPERTIES ...] [ARGS ...])
function(tuvo_add_gtest_program name target)
  cmake_parse_arguments(ARG "" "" "LABELS;PROPERTIES;ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND ${target} "--gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${name}.xml" ${ARG_ARGS}
           WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>")
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()

# A module the application opens on first use (src/platform/loadable_module.h), so that the
# libraries only it needs stay out of every launch. Built into the build's lib/ folder, where
# the application in bin/ finds it as an installed one finds <prefix>/lib, and installed there.
#   tuvo_add_module(tuvo_camera SOURCES a.cpp LIBS Qt6::Multimedia)
#       -> lib/libtuvo_camera.so; only its entry function is exported.
# It links none of our libraries, only outside ones: their headers are its interface with the
# application (inline code only; --no-undefined holds it to that), and linked, their code would
# be copied into it whole, batch by batch.
set(TUVO_MODULE_DIR "${PROJECT_BINARY_DIR}/lib")
function(tuvo_add_module name)
  cmake_parse_arguments(ARG "NO_INSTALL" "" "SOURCES;LIBS" ${ARGN})
  foreach(_lib IN LISTS ARG_LIBS)
    if(_lib MATCHES "^tuvo")
      message(FATAL_ERROR "tuvo_add_module(${name}): ${_lib} is one of our libraries; a module uses their headers only")
    endif()
  endforeach()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE Qt6::Core ${ARG_LIBS} tuvo_warnings)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${TUVO_MODULE_DIR}" AUTOMOC OFF
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # A library it links but never calls is not loaded with it; and it is whole in itself,
  # nothing left for the application to provide (but for a sanitizer's run time, which clang
  # leaves to the program).
  target_link_options(${name} PRIVATE "-Wl,--as-needed")
  if(NOT TUVO_SANITIZE AND NOT TUVO_FUZZ)
    target_link_options(${name} PRIVATE "-Wl,--no-undefined")
  endif()
  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION lib)
  endif()
endfunction()
