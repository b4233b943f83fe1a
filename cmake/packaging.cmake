# Man pages, the reference manual, Debian's documentation files, and the
# Debian package: cpack -G DEB in a build folder gives
# reducelib_<version>_amd64.deb with everything installed, under /usr.

# Man pages are installed compressed (gzip -9n: no name or time stamp in
# the file, so every build gives the same bytes).
set(RL_MAN_PAGES man1/swapin.1 man1/tickwait.1 man1/filedate.1 man1/clockshow.1
  man1/resview.1 man3/reducelib.3)
# A page per routine, made from the manual by man/generate.py.
file(GLOB RL_ROUTINE_PAGES RELATIVE ${PROJECT_SOURCE_DIR}/man CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/man/*.3)
list(REMOVE_ITEM RL_ROUTINE_PAGES reducelib.3)
list(TRANSFORM RL_ROUTINE_PAGES PREPEND man3/)
list(APPEND RL_MAN_PAGES ${RL_ROUTINE_PAGES})
# The converter's page goes with the converter.
if(TARGET sasconv)
  list(APPEND RL_MAN_PAGES man1/sasconv.1)
endif()
set(RL_MAN_OUT)
foreach(page ${RL_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  get_filename_component(sect ${page} DIRECTORY)
  set(out ${PROJECT_BINARY_DIR}/man/${sect}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/${sect}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/man/${name} ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${name} VERBATIM)
  list(APPEND RL_MAN_OUT ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/${sect})
endforeach()
# tickwait_ms shares the page of tickwait.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man/man1)
file(CREATE_LINK tickwait.1.gz ${PROJECT_BINARY_DIR}/man/man1/tickwait_ms.1.gz SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/man/man1/tickwait_ms.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's changelog of the package, compressed the same way.
set(RL_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${RL_DEB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${RL_DEB_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
# The project's own changelog beside it.
set(RL_UP_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${RL_UP_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${RL_UP_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
add_custom_target(reducelib_docs ALL DEPENDS ${RL_MAN_OUT} ${RL_DEB_CHANGELOG} ${RL_UP_CHANGELOG})

install(FILES cmake/debian/copyright ${RL_DEB_CHANGELOG} ${RL_UP_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/reference/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/reference
  FILES_MATCHING PATTERN "*.md")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reducelib)
set(CPACK_PACKAGE_VENDOR "reducelib maintainers")
set(CPACK_PACKAGE_CONTACT "reducelib maintainers <maintainers@reducelib.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "support library of a SANS and reflectometry data-reduction suite")
set(CPACK_PACKAGE_DESCRIPTION
  "Reduction programs written in Fortran link this library to read and write
the suite's 1-D curve and 2-D detector files, read raw instrument runs, talk
to the user on the terminal, plot curves with error bars on PGPLOT and write
numbered listings. The package holds the shared and static library, the C
and C++ headers, the Fortran include files and interface module, the
pkg-config file, the CMake package, the tool programs and their man pages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time libraries from dpkg-shlibdeps; what a program built against the
# package needs besides: the compiler of the module and PGPLOT's headers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gfortran, giza-dev, pkg-config")
# The Python module, when it is built, needs Debian's interpreter and NumPy.
if(TARGET reducelib_python)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", python3, python3-numpy")
endif()
# The shared library's shlibs entry, and ldconfig run through its trigger
# (no maintainer scripts).
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
  "libreducelib ${PROJECT_VERSION_MAJOR} reducelib (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs
  ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
