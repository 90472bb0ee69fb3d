# cmake -DIN=<preprocessed header> -DOUT=<pch>.sum -P write_sum.cmake
# The compiler cache hashes this checksum in place of the precompiled header itself.
file(SHA256 "${IN}" _sum)
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
  if(_old STREQUAL "${_sum}")
    return()
  endif()
endif()
file(WRITE "${OUT}" "${_sum}")
