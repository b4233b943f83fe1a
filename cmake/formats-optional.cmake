# The standard formats (lib/formats): libxml2 for canSAS XML, libyaml for
# ORSO headers, HDF5's C library for NXcanSAS. Without libxml2 or libyaml
# lib/formats, the converter and its tests are left out; without HDF5 the
# other formats build and the NXcanSAS calls answer that this build has
# none. Each absence is said in one line (rl_left_out).
set(RL_FORMATS ON)
# The worker program is a target of its own (lib/formats/worker).
list(FILTER RL_SOURCES EXCLUDE REGEX "/lib/formats/worker/")
set(RL_FORMAT_LIBS)
set(RL_FORMAT_INCLUDES)
set(RL_FORMAT_DEFINITIONS)
find_package(LibXml2 QUIET)
find_package(LibYAML QUIET)
find_package(HDF5 QUIET COMPONENTS C HL)
if(WIN32)
  # Their files are published, and NXcanSAS read, through POSIX calls
  # (unnamed files, a worker started by posix_spawn on a socket).
  rl_left_out("standard formats (lib/formats) and sasconv" "written for POSIX systems only")
  set(RL_FORMATS OFF)
  set(HDF5_FOUND OFF)
  list(FILTER RL_SOURCES EXCLUDE REGEX "/lib/formats/")
elseif(NOT LibXml2_FOUND OR NOT LibYAML_FOUND)
  set(missing)
  if(NOT LibXml2_FOUND)
    rl_source_of(libxml2-dev from)
    list(APPEND missing "libxml2 (${from})")
  endif()
  if(NOT LibYAML_FOUND)
    rl_source_of(libyaml-dev from)
    list(APPEND missing "libyaml (${from})")
  endif()
  list(JOIN missing ", " missing)
  rl_left_out("standard formats (lib/formats) and sasconv" "${missing} not found")
  set(RL_FORMATS OFF)
  set(HDF5_FOUND OFF)
  list(FILTER RL_SOURCES EXCLUDE REGEX "/lib/formats/")
else()
  list(APPEND RL_PARTS "standard formats (canSAS XML, ORSO, columns)" "sasconv")
  if(HDF5_FOUND)
    list(APPEND RL_PARTS "NXcanSAS")
    list(REMOVE_ITEM RL_SOURCES ${PROJECT_SOURCE_DIR}/lib/formats/nxcansas_absent.cpp)
    set(RL_HDF5_LIBS ${HDF5_HL_LIBRARIES} ${HDF5_C_LIBRARIES})
    # Q of every cell of a map: sqrt that sets no errno, in a loop the
    # compiler turns into vector instructions.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/lib/formats/nxcansas.cpp PROPERTIES
      COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU,Clang>:-fno-math-errno>;$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
  else()
    rl_source_of(libhdf5-dev from)
    rl_left_out("NXcanSAS" "HDF5 not found (${from})")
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
