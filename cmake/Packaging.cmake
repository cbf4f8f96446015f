# Installing the programs and their manual pages, and the Debian package.
include(GNUInstallDirs)

set(TORVANEL_PROGRAMS torvanel-menu torvanel-pix)
set(TORVANEL_MAN_PAGES man/torvanel-menu.1 man/torvanel-pix.1)
if(TARGET torvanel-command)
  list(APPEND TORVANEL_PROGRAMS torvanel-command)
  list(APPEND TORVANEL_MAN_PAGES man/torvanel-command.1)
endif()

install(TARGETS ${TORVANEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TORVANEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME "torvanel-menu")
set(CPACK_PACKAGE_VENDOR "Torvanel menu developers")
set(CPACK_PACKAGE_CONTACT "Torvanel menu developers <maintainers@torvanel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "start-up menu of a magazine cover disk, for the terminal")
# The long description; CPack puts the summary line before it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The start-up menu of a DOS magazine cover disk, running natively in a\n"
  "terminal of at least 80 x 25: information screens, a printable order form,\n"
  "the menu picture SCREEN.PIX and the extraction of six programs through a\n"
  "command interpreter. Includes torvanel-command, a stand-in for the DOS\n"
  "command interpreter, and torvanel-pix, which makes, checks and shows menu\n"
  "pictures from ANSI art.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from dpkg-shlibdeps where it is installed;
# without it the package still builds, with the C++ runtime named by hand.
find_program(TORVANEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TORVANEL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
