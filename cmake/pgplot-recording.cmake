# Windows test build without PGPLOT: the plotting unit is compiled against
# PGPLOT's C header (the host's copy, the only file taken from it) and goes
# into the static library only; the test programs link the recording layer
# of tests/plot, which defines every cpg* routine the unit calls. The DLL,
# which cannot leave them open, is built without the unit.
find_file(RL_HOST_CPGPLOT_H cpgplot.h PATHS /usr/include /usr/local/include
  PATH_SUFFIXES giza NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT RL_HOST_CPGPLOT_H)
  message(FATAL_ERROR "RL_PLOT_RECORDING needs PGPLOT's cpgplot.h on the build machine (giza-dev)")
endif()
file(COPY ${RL_HOST_CPGPLOT_H} DESTINATION ${PROJECT_BINARY_DIR}/pgplot-recording)
set(CPGPLOT_INCLUDE_DIR ${PROJECT_BINARY_DIR}/pgplot-recording)
