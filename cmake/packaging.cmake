# Man pages, the reference manual and the changelog. The Debian packages
# are made from cmake/debian by scripts/build-deb.sh.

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

# The project's changelog, compressed the same way.
set(RL_UP_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${RL_UP_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${RL_UP_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
add_custom_target(reducelib_docs ALL DEPENDS ${RL_MAN_OUT} ${RL_UP_CHANGELOG})

install(FILES ${RL_UP_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/reference/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/reference
  FILES_MATCHING PATTERN "*.md")
