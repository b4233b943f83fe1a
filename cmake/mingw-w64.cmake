# Cross-build for 64-bit Windows consoles with Debian's MinGW-w64 compilers
# (g++-mingw-w64-x86-64, gfortran-mingw-w64-x86-64), the posix-thread variant:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-windows -j 4
#   cmake --install build-windows --prefix /path/to/reducelib-windows
# Libraries built for MinGW-w64 elsewhere (PGPLOT, HDF5, libxml2, libyaml,
# for example MSYS2's mingw64 packages unpacked into one folder with
# include/, lib/ and bin/) are found under -DRL_MINGW_PREFIX=FOLDER.
# The programs run on Windows or under Wine; the compilers' runtime DLLs
# (libgfortran-5, libstdc++-6, libgcc_s_seh-1, libquadmath-0, libwinpthread-1;
# `x86_64-w64-mingw32-gfortran-posix -print-file-name=NAME` finds each) must
# lie beside them or on the DLL search path.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_Fortran_COMPILER ${RL_MINGW_TRIPLET}-gfortran-posix)
set(CMAKE_RC_COMPILER ${RL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RL_MINGW_TRIPLET} ${RL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
