# cmake/install-rules.cmake: what `cmake --install` and the packages put where, in
# three components: `development` (the library, its public headers, the CMake package,
# the pkg-config file and the API guide), `programs` (mirev-local and the regexpr
# command line) and `documentation` (for users of either).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(REGEXPR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/regexpr)

install(TARGETS regexpr EXPORT regexprTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT regexprTargets NAMESPACE regexpr:: DESTINATION ${REGEXPR_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(cmake/regexprConfig.cmake.in
  ${PROJECT_BINARY_DIR}/regexprConfig.cmake
  INSTALL_DESTINATION ${REGEXPR_CMAKE_DIR})
# A program written against 1.x builds against any later 1.x, never against 2.0.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/regexprConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/regexprConfig.cmake
  ${PROJECT_BINARY_DIR}/regexprConfigVersion.cmake
  DESTINATION ${REGEXPR_CMAKE_DIR} COMPONENT development)

# pkg-config: regexpr.pc under <libdir>/pkgconfig. Its prefix is written relative to
# the file, so `cmake --install --prefix` anywhere gives a working file.
file(RELATIVE_PATH REGEXPR_PC_PREFIX_FROM_PCDIR
  "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" REGEXPR_PC_PREFIX_FROM_PCDIR "${REGEXPR_PC_PREFIX_FROM_PCDIR}")
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(REGEXPR_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(REGEXPR_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
set(REGEXPR_PC_LIBS_PRIVATE "")
if(WIN32)
  set(REGEXPR_PC_LIBS_PRIVATE "-luser32")
endif()
configure_file(cmake/regexpr.pc.in ${PROJECT_BINARY_DIR}/regexpr.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/regexpr.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# On Windows the programs and their documentation sit at the top of the
# installation, as a user who unzips them expects; mirev-local then finds its
# template in the folder it was unzipped to.
if(WIN32)
  set(REGEXPR_PROGRAMS_DIR .)
  set(REGEXPR_DOCS_DIR .)
else()
  set(REGEXPR_PROGRAMS_DIR ${CMAKE_INSTALL_BINDIR})
  set(REGEXPR_DOCS_DIR ${CMAKE_INSTALL_DOCDIR})
endif()
# The command line is missing from cross builds that found no CLI11.
foreach(program IN ITEMS mirev-local regexpr_cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${REGEXPR_PROGRAMS_DIR} COMPONENT programs)
  endif()
endforeach()
# The workbench's man page (when help2man made one) and its bash completion.
if(TARGET regexpr_man)
  install(FILES ${PROJECT_BINARY_DIR}/cli/regexpr.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT programs)
endif()
if(TARGET regexpr_cli AND NOT WIN32)
  install(FILES cli/regexpr.bash-completion RENAME regexpr
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT programs)
endif()
install(FILES README.md CHANGELOG.md docs/syntax.md docs/workbench.md
  DESTINATION ${REGEXPR_DOCS_DIR} COMPONENT documentation)
install(FILES docs/api.md DESTINATION ${REGEXPR_DOCS_DIR} COMPONENT development)
