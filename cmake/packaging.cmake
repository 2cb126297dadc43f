# cmake/packaging.cmake: the CPack packages `scripts/package` builds. On Linux a
# .tar.gz and a .deb with everything the install rules hold; on Windows a .zip with
# the two programs and their documentation, for users rather than for developers.
set(CPACK_PACKAGE_NAME regexpr)
set(CPACK_PACKAGE_VENDOR "The regexpr developers")
set(CPACK_PACKAGE_CONTACT "The regexpr developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION} and the tools built on it")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "The regexpr static library and its C++ headers, CMake package and pkg-config"
  "file; mirev-local, which turns a configuration template into a configuration"
  "file; and the regexpr command line for trying expressions on files.")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL programs documentation)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  # The programs link the C++ runtime dynamically; dpkg-shlibdeps names its packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
