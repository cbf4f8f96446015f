# The Windows build's ZIP (cpack -G ZIP in the build tree): the two
# programs, the README and the licence at the top, and the sample disk in
# disk\, ready to run with torvanel-menu.exe disk. The disk is the POSIX
# sample disk's picture, descriptions and archives with item commands of
# its own, 1.BAT to 6.BAT, which extract with the tar.exe of Windows.
install(TARGETS torvanel-menu torvanel-pix RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
set(CPACK_PACKAGE_NAME "torvanel-menu")
set(CPACK_PACKAGE_VENDOR "Torvanel menu developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
