# The MinGW-w64 compilers' runtime DLLs that every program of the build
# needs beside it (or on PATH), found through the compiler itself:
# RL_MINGW_RUNTIME_DLLS (paths) and RL_MINGW_RUNTIME_DIRS (their folders).
set(RL_MINGW_RUNTIME_DLLS)
set(RL_MINGW_RUNTIME_DIRS)
foreach(dll libgfortran-5.dll libstdc++-6.dll libgcc_s_seh-1.dll libquadmath-0.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_Fortran_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE p OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${p}" OR NOT EXISTS "${p}")
    message(FATAL_ERROR "MinGW runtime ${dll} not found (${p})")
  endif()
  get_filename_component(p ${p} REALPATH)
  list(APPEND RL_MINGW_RUNTIME_DLLS ${p})
  get_filename_component(d ${p} DIRECTORY)
  list(APPEND RL_MINGW_RUNTIME_DIRS ${d})
endforeach()
list(REMOVE_DUPLICATES RL_MINGW_RUNTIME_DIRS)
