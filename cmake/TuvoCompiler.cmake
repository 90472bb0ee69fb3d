# Compiler launcher and warnings shared by every target of the project.

find_program(TUVO_CCACHE ccache)
if(TUVO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${TUVO_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TUVO_CCACHE}")
endif()

# Release is RelWithDebInfo without the debug info: the same code at about two thirds of the
# compile time. CI builds it.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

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
  add_link_options(-fsanitize=${TUVO_SANITIZE})
endif()
