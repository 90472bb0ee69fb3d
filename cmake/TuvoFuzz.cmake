# Fuzz targets: a source defining LLVMFuzzerTestOneInput.
#
#   tuvo_add_fuzz(json_parse SOURCES json_parse_fuzz.cpp LIBS tuvo::core LABELS core
#                 [CORPUS dir] [RUNS n])
#
# Always builds <name>_fuzz_smoke (the source plus a small driver) and registers it with
# ctest: the corpus, then RUNS seeded random and mutated inputs (default 20000).
# With -DTUVO_FUZZ=ON and clang it also builds <name>_fuzzer against libFuzzer for long runs;
# scripts/fuzz-smoke.sh builds every one of them and runs each briefly.
option(TUVO_FUZZ "Build libFuzzer targets (needs clang)" OFF)
if(TUVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Instrument every library, not only the fuzz sources, so coverage reaches the code under test.
  # The function check rejects the coroutine frames of clang 14 (QCoro): it stays off.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=function)
endif()
set(TUVO_FUZZ_SMOKE_MAIN "${PROJECT_SOURCE_DIR}/testing/fuzz/fuzz_smoke_main.cpp")
# The corpus of every libFuzzer target, for the script that runs them.
set_property(GLOBAL PROPERTY TUVO_FUZZ_CORPORA "")

function(tuvo_add_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;RUNS" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  if(TUVO_BUILD_TESTS)
    add_executable(${name}_fuzz_smoke ${ARG_SOURCES} "${TUVO_FUZZ_SMOKE_MAIN}")
    target_include_directories(${name}_fuzz_smoke PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name}_fuzz_smoke PRIVATE ${ARG_LIBS} tuvo_warnings)
    set(_args "-runs=${ARG_RUNS}")
    if(ARG_CORPUS)
      list(APPEND _args "${ARG_CORPUS}")
    endif()
    add_test(NAME fuzz.${name} COMMAND ${name}_fuzz_smoke ${_args})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "${ARG_LABELS};fuzz" TIMEOUT 300)
  endif()
  if(TUVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_include_directories(${name}_fuzzer PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzz")
    set_property(GLOBAL APPEND PROPERTY TUVO_FUZZ_CORPORA "${name}=${ARG_CORPUS}")
    if(NOT TARGET tuvo_fuzzers)
      add_custom_target(tuvo_fuzzers)
    endif()
    add_dependencies(tuvo_fuzzers ${name}_fuzzer)
  endif()
endfunction()

# Written once every folder has added its targets.
function(tuvo_write_fuzz_list)
  if(TUVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    get_property(_corpora GLOBAL PROPERTY TUVO_FUZZ_CORPORA)
    list(JOIN _corpora "\n" _text)
    file(WRITE "${PROJECT_BINARY_DIR}/fuzzers.txt" "${_text}\n")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL tuvo_write_fuzz_list)
