# The standard-format converter (lib/formats) needs HDF5 and libxml2, which
# Debian has for Linux only. A Windows build without them leaves lib/formats
# out and says so; elsewhere nothing changes here (RL_FORMATS stays ON).
set(RL_FORMATS ON)
if(WIN32 AND EXISTS ${PROJECT_SOURCE_DIR}/lib/formats)
  find_package(LibXml2 QUIET)
  find_package(HDF5 QUIET COMPONENTS C)
  if(NOT LibXml2_FOUND OR NOT HDF5_FOUND)
    set(RL_FORMATS OFF)
    list(FILTER RL_SOURCES EXCLUDE REGEX "/lib/formats/")
    message(STATUS "HDF5 or libxml2 not found: the library is built without the standard formats (lib/formats)")
  endif()
endif()
