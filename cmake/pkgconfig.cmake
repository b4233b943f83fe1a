# pkg-config files. reducelib: the form a program links by default, the
# shared library on Linux, the static one on Windows (only that form shares
# the blocks with a program that declares them, docs/platforms.md).
# reducelib-static: the static library on every system. A static library
# is named by file (-l:libreducelib.a): the shared or import library beside
# it would win over -lreducelib. Whenever the archive is what is linked,
# its dependencies are in Libs; Libs.private holds what a link with -static
# needs besides.
#
# Installed under /usr (a system package) the files name their folders as
# they are, so pkg-config drops the system folders, and add no run path.
# Anywhere else they find their prefix from where they lie, so the tree may
# move; the chosen form is the install prefix's, at install time.

# A folder of a library is named only when the linker does not search it.
function(rl_pc_dir_flag lib out)
  get_filename_component(d ${lib} DIRECTORY)
  set(${out} "" PARENT_SCOPE)
  if(d AND NOT d IN_LIST CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
    set(${out} "-L${d}" PARENT_SCOPE)
  endif()
endfunction()
# rl_pc_flags(OUT LIB...): the folders' -L flags, then the -l flags.
function(rl_pc_flags out)
  set(dirs)
  set(names)
  foreach(lib ${ARGN})
    rl_pc_dir_flag(${lib} dir)
    list(APPEND dirs ${dir})
    get_filename_component(n ${lib} NAME_WE)
    string(REGEX REPLACE "^lib" "" n ${n})
    list(APPEND names "-l${n}")
  endforeach()
  set(flags ${dirs} ${names})
  list(REMOVE_DUPLICATES flags)
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
# PGPLOT is public in the shared library's Libs, as in the targets.
rl_pc_flags(RL_PC_PLOT ${RL_PLOT_LIBS})
rl_pc_flags(RL_PC_FORMATS ${RL_FORMAT_LIBS})
rl_pc_flags(RL_PC_DEPS ${RL_PLOT_LIBS} ${RL_FORMAT_LIBS})
list(TRANSFORM RL_RUNTIME_LIBS PREPEND "-l" OUTPUT_VARIABLE RL_PC_RUNTIME)
set(RL_PC_STATIC_FOR_STATIC)
if(WIN32)
  set(RL_PC_STATIC_FOR_STATIC -lquadmath -lpthread)
  list(REMOVE_ITEM RL_PC_RUNTIME ${RL_PC_STATIC_FOR_STATIC})
endif()

# The headers, and the Fortran include files and module when they lie
# apart (under /usr).
set(RL_PC_CFLAGS "-I\${includedir}")
if(NOT RL_INSTALL_FORTRANDIR STREQUAL CMAKE_INSTALL_INCLUDEDIR)
  string(APPEND RL_PC_CFLAGS " -I\${fortrandir}")
endif()

# The prefix seen from the pkg-config folder (lib/pkgconfig or a multiarch
# lib/<triplet>/pkgconfig).
file(RELATIVE_PATH RL_PC_UP /r/${CMAKE_INSTALL_LIBDIR}/pkgconfig /r)
string(REGEX REPLACE "/$" "" RL_PC_UP "${RL_PC_UP}")

# rl_pc(FORM NAME DESCRIPTION LIBS LIBS_PRIVATE): writes
# pkgconfig/FORM/NAME.pc; FORM is relocatable or system.
function(rl_pc form name description libs private)
  if(form STREQUAL system)
    set(RL_PC_PREFIX "prefix=/usr")
    list(REMOVE_ITEM libs "-Wl,-rpath,\${libdir}")
  else()
    set(RL_PC_PREFIX "# Relocatable: every path is found from where this file is installed.\nprefix=\${pcfiledir}/${RL_PC_UP}")
  endif()
  set(RL_PC_NAME ${name})
  set(RL_PC_DESCRIPTION ${description})
  list(JOIN libs " " RL_PC_LIBS)
  list(JOIN private " " RL_PC_LIBS_PRIVATE)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/reducelib.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/${form}/${name}.pc @ONLY)
endfunction()

set(RL_PC_WHAT "Support library of the data-reduction suite (curve, detector and raw files, standard formats, dialogue, plots, listings)")
set(RL_PC_ARCHIVE "-L\${libdir}" "-l:libreducelib.a" ${RL_PC_DEPS} ${RL_PC_RUNTIME})
foreach(form relocatable system)
  if(WIN32)
    rl_pc(${form} reducelib "${RL_PC_WHAT}" "${RL_PC_ARCHIVE}" "${RL_PC_STATIC_FOR_STATIC}")
  else()
    rl_pc(${form} reducelib "${RL_PC_WHAT}"
      "-L\${libdir};-Wl,-rpath,\${libdir};-lreducelib;${RL_PC_PLOT}" "${RL_PC_FORMATS};${RL_PC_RUNTIME}")
  endif()
  rl_pc(${form} reducelib-static "${RL_PC_WHAT}, static library" "${RL_PC_ARCHIVE}" "${RL_PC_STATIC_FOR_STATIC}")
endforeach()

set(RL_PC_DEST ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(CODE "
  set(form relocatable)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(form system)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${RL_PC_DEST}\" TYPE FILE FILES
    \"${PROJECT_BINARY_DIR}/pkgconfig/\${form}/reducelib.pc\"
    \"${PROJECT_BINARY_DIR}/pkgconfig/\${form}/reducelib-static.pc\")")
