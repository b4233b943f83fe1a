# PGPLOT's C binding: cpgplot.h and the cpgplot and pgplot libraries (giza
# on Debian, package giza-dev). Sets PGPLOT_FOUND, CPGPLOT_INCLUDE_DIR,
# CPGPLOT_LIBRARY, PGPLOT_LIBRARY.
find_path(CPGPLOT_INCLUDE_DIR cpgplot.h PATH_SUFFIXES giza)
find_library(CPGPLOT_LIBRARY cpgplot)
find_library(PGPLOT_LIBRARY pgplot)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(PGPLOT REQUIRED_VARS CPGPLOT_INCLUDE_DIR CPGPLOT_LIBRARY PGPLOT_LIBRARY)
