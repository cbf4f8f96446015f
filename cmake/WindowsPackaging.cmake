# The Windows build's ZIP (cpack -G ZIP in the build tree): the two
# programs, the README and the licence at the top, and the sample disk in
# disk\, ready to run with torvanel-menu.exe disk. The disk is the POSIX
# sample disk's picture, descriptions and archives with item commands of
# its own, 1.BAT to 6.BAT, which extract with the tar.exe of Windows.
install(TARGETS torvanel-menu torvanel-pix RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
install(FILES examples/disk/SCREEN.PIX
              examples/disk/1.TXT examples/disk/2.TXT examples/disk/3.TXT
              examples/disk/4.TXT examples/disk/5.TXT examples/disk/6.TXT
              examples/disk/TUNDRA.TAR examples/disk/QV.TAR examples/disk/GLYPHS.TAR
              examples/disk/MARLIN.TAR examples/disk/BONUS.TAR examples/disk/GRATIS.TAR
              examples/disk-windows/1.BAT examples/disk-windows/2.BAT examples/disk-windows/3.BAT
              examples/disk-windows/4.BAT examples/disk-windows/5.BAT examples/disk-windows/6.BAT
        DESTINATION disk)
set(CPACK_PACKAGE_NAME "torvanel-menu")
set(CPACK_PACKAGE_VENDOR "Torvanel menu developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
