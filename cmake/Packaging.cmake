# Installing the programs, their manual pages and the documentation, and
# the Debian package.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TORVANEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/torvanel-menu)
# Where the manual pages find the sample disk.
set(TORVANEL_FULL_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${TORVANEL_DOC_DIR})

set(TORVANEL_PROGRAMS torvanel-menu torvanel-pix torvanel-command)
install(TARGETS ${TORVANEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TORVANEL_DEB)
  # Stripped as the distribution strips its programs: after the symbols
  # (CPACK_STRIP_FILES), the compiler's notes too.
  foreach(program ${TORVANEL_PROGRAMS})
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# The manual pages carry the project's version and release date and the
# documentation's place; they and the changelog are installed compressed,
# as Debian has them (gzip -9n: no name or time stamp, so the same sources
# give the same bytes).
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseDate.cmake)
find_program(TORVANEL_GZIP gzip REQUIRED)
set(TORVANEL_COMPRESSED)
foreach(page torvanel-menu.1 torvanel-command.1 torvanel-pix.1)
  configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  list(APPEND TORVANEL_COMPRESSED man/${page})
endforeach()
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
list(APPEND TORVANEL_COMPRESSED packaging/changelog)
set(TORVANEL_COMPRESSED_FILES)
foreach(file ${TORVANEL_COMPRESSED})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
                     COMMAND ${TORVANEL_GZIP} -9nkf ${CMAKE_BINARY_DIR}/${file}
                     DEPENDS ${CMAKE_BINARY_DIR}/${file}
                     VERBATIM)
  list(APPEND TORVANEL_COMPRESSED_FILES ${CMAKE_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${TORVANEL_COMPRESSED_FILES})

install(FILES ${CMAKE_BINARY_DIR}/man/torvanel-menu.1.gz
              ${CMAKE_BINARY_DIR}/man/torvanel-command.1.gz
              ${CMAKE_BINARY_DIR}/man/torvanel-pix.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz docs/making-a-disk.md
        DESTINATION ${TORVANEL_DOC_DIR})
# The picture the guide shows, where its link finds it.
install(FILES docs/screens/screen-pix.png DESTINATION ${TORVANEL_DOC_DIR}/screens)
# The sample disk, ready to copy and run: its item commands 1 to 6 stay
# executable. Beside it, its item commands for Windows, 1.BAT to 6.BAT,
# which the guide to making a disk shows as the model of a Windows disk.
install(DIRECTORY examples/disk DESTINATION ${TORVANEL_DOC_DIR}/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN "[1-6]"
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(DIRECTORY examples/disk-windows DESTINATION ${TORVANEL_DOC_DIR}/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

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
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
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
# Only a TORVANEL_DEB build makes the package: another build tree has
# neither the distribution's flags nor /usr in its manual pages.
if(NOT TORVANEL_DEB)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/NotAPackageBuild.cmake)
endif()
# The same sources give the same package: its time stamps come from
# SOURCE_DATE_EPOCH, set from the last commit when the builder gives none,
# and the modes of the Debian package's members do not follow the
# builder's umask.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTime.cmake)
if(TORVANEL_DEB)
  find_program(TORVANEL_DD dd REQUIRED)
  set(CPACK_TORVANEL_DD ${TORVANEL_DD})
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageArchive.cmake)
endif()
set(CPACK_TORVANEL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_TORVANEL_RELEASE_EPOCH ${TORVANEL_RELEASE_EPOCH})

include(CPack)
