# The standard formats (lib/formats): libxml2 for canSAS XML, libyaml for
# ORSO headers, HDF5's C library for NXcanSAS. On Linux libxml2 and libyaml
# are required. A Windows build without them (Debian has them for Linux only)
# leaves lib/formats, the converter and its tests out and says so. Without
# HDF5 the other formats build and the NXcanSAS calls answer that this build
# has none.
set(RL_FORMATS ON)
# The worker program is a target of its own (lib/formats/worker).
list(FILTER RL_SOURCES EXCLUDE REGEX "/lib/formats/worker/")
set(RL_FORMAT_LIBS)
set(RL_FORMAT_INCLUDES)
set(RL_FORMAT_DEFINITIONS)
find_package(LibXml2 QUIET)
find_path(YAML_INCLUDE_DIR yaml.h)
find_library(YAML_LIBRARY yaml)
find_package(HDF5 QUIET COMPONENTS C HL)
if(NOT LibXml2_FOUND OR NOT YAML_INCLUDE_DIR OR NOT YAML_LIBRARY)
  if(NOT WIN32)
    message(FATAL_ERROR "libxml2 or libyaml not found: run scripts/install-deps.sh (libxml2-dev libyaml-dev)")
  endif()
  set(RL_FORMATS OFF)
  set(HDF5_FOUND OFF)
  list(FILTER RL_SOURCES EXCLUDE REGEX "/lib/formats/")
  message(STATUS "libxml2 or libyaml not found: the library is built without the standard formats (lib/formats)")
else()
  if(HDF5_FOUND)
    list(REMOVE_ITEM RL_SOURCES ${PROJECT_SOURCE_DIR}/lib/formats/nxcansas_absent.cpp)
    set(RL_HDF5_LIBS ${HDF5_HL_LIBRARIES} ${HDF5_C_LIBRARIES})
    # Q of every cell of a map: sqrt that sets no errno, in a loop the
    # compiler turns into vector instructions.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/lib/formats/nxcansas.cpp PROPERTIES
      COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU,Clang>:-fno-math-errno>;$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
  else()
    message(STATUS "HDF5 not found: NXcanSAS files are left out (install libhdf5-dev)")
    list(REMOVE_ITEM RL_SOURCES ${PROJECT_SOURCE_DIR}/lib/formats/nxcansas.cpp)
    set(RL_HDF5_LIBS)
  endif()
  set(RL_FORMAT_LIBS ${RL_HDF5_LIBS} ${LIBXML2_LIBRARIES} ${YAML_LIBRARY})
  set(RL_FORMAT_INCLUDES ${LIBXML2_INCLUDE_DIRS} ${HDF5_INCLUDE_DIRS} ${YAML_INCLUDE_DIR})
  set(RL_FORMAT_DEFINITIONS ${HDF5_DEFINITIONS})
endif()
set(RL_HAVE_HDF5 ${HDF5_FOUND})
set(RL_HAVE_CONVERTER ${RL_FORMATS})

# Where the library finds its NXcanSAS worker (formats/isolate.cpp): beside
# the installed library or program, by the relative path between their
# folders, so that a moved tree still finds it; else where it was installed.
set(RL_WORKER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/reducelib)
file(RELATIVE_PATH RL_WORKER_FROM_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR}
  ${CMAKE_INSTALL_PREFIX}/${RL_WORKER_DIR}/reducelib-worker)
file(RELATIVE_PATH RL_WORKER_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${RL_WORKER_DIR}/reducelib-worker)
set_source_files_properties(${PROJECT_SOURCE_DIR}/lib/formats/isolate.cpp PROPERTIES
  COMPILE_DEFINITIONS "RL_WORKER_FROM_LIBDIR=\"${RL_WORKER_FROM_LIBDIR}\";RL_WORKER_FROM_BINDIR=\"${RL_WORKER_FROM_BINDIR}\";RL_WORKER_INSTALLED=\"${CMAKE_INSTALL_PREFIX}/${RL_WORKER_DIR}/reducelib-worker\"")
