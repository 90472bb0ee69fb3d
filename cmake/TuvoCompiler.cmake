# Compiler launcher and warnings shared by every target of the project.

find_program(TUVO_CCACHE ccache)
if(TUVO_CCACHE)
  # One cache serves every clone and build folder of the tree: paths below the source tree are
  # hashed relative to it, and a precompiled header (never byte-identical between two builds) is
  # hashed by the checksum of its preprocessed text written next to it (see tuvo_use_pch).
  set(_tuvo_ccache env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=true
      CCACHE_PCH_EXTSUM=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  # The cache folder the scripts chose at configure time (scripts/env.sh) stays the folder of
  # every later build of this tree, `cmake --build` and an IDE's included, so they fill and
  # read the cache CI's run reads instead of ccache's default one.
  if(DEFINED ENV{CCACHE_DIR})
    list(APPEND _tuvo_ccache "CCACHE_DIR=$ENV{CCACHE_DIR}")
  endif()
  # Depend mode hashes the headers named in the compiler's dependency file instead of running the
  # preprocessor first, a pass every file of a cold build paid. The precompiled headers keep the
  # preprocessor: the header CMake writes for them names the source tree by its absolute path,
  # which only the preprocessed text hashes alike in every clone (see tuvo_use_pch).
  set(TUVO_CCACHE_PREPROCESSING ${_tuvo_ccache} "${TUVO_CCACHE}")
  list(APPEND _tuvo_ccache CCACHE_DEPEND=true "${TUVO_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_tuvo_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_tuvo_ccache})
endif()

# Linking is the one step the compiler cache cannot skip; mold (or lld) links the test
# programs several times faster than ld.bfd.
find_program(TUVO_MOLD mold)
find_program(TUVO_LLD ld.lld)
if(TUVO_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(TUVO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Release is RelWithDebInfo without the debug info: the same code at about two thirds of the
# compile time. The scripts and CI build it, so a developer's compiler cache serves CI's run.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# GCC collects its garbage each time its heap has grown by a share of what it holds: over a
# unity batch with a precompiled header that is one run after another. Letting the heap reach
# a gigabyte first takes a fifth off a test batch's compile time for about a fifth more memory.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=1048576)
endif()

option(TUVO_WERROR "Treat warnings as errors" ON)

add_library(tuvo_warnings INTERFACE)
target_compile_options(tuvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Woverloaded-virtual -Wimplicit-fallthrough -Wnull-dereference
  $<$<BOOL:${TUVO_WERROR}>:-Werror>)

# Sanitizer builds: -DTUVO_SANITIZE=address,undefined
set(TUVO_SANITIZE "" CACHE STRING "Comma-separated -fsanitize list")
if(TUVO_SANITIZE)
  add_compile_options(-fsanitize=${TUVO_SANITIZE} -fno-omit-frame-pointer)
  # GCC's instrumentation makes its may-be-uninitialised analysis report values it set.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=${TUVO_SANITIZE})
endif()
