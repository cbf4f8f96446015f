# The Windows build's ZIP (cpack -G ZIP in the build tree), laid out as a
# cover disk: in one folder, the menu beside its picture SCREEN.PIX, the
# descriptions, the archives and the item commands 1.BAT to 6.BAT (which
# extract with the tar.exe of Windows), with the picture tool, the README
# for Windows and the licence. A double-click on torvanel-menu.exe, which
# starts it in its own folder, runs the sample disk. The disk is the POSIX
# sample disk's picture, descriptions and archives, with item commands of
# its own. The texts are in CR LF, as Windows' own are.
install(TARGETS torvanel-menu torvanel-pix RUNTIME DESTINATION .)
configure_file(packaging/windows/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)
install(FILES examples/disk/SCREEN.PIX
              examples/disk/1.TXT examples/disk/2.TXT examples/disk/3.TXT
              examples/disk/4.TXT examples/disk/5.TXT examples/disk/6.TXT
              examples/disk/TUNDRA.TAR examples/disk/QV.TAR examples/disk/GLYPHS.TAR
              examples/disk/MARLIN.TAR examples/disk/BONUS.TAR examples/disk/GRATIS.TAR
              examples/disk-windows/1.BAT examples/disk-windows/2.BAT examples/disk-windows/3.BAT
              examples/disk-windows/4.BAT examples/disk-windows/5.BAT examples/disk-windows/6.BAT
        DESTINATION .)
set(CPACK_PACKAGE_NAME "torvanel-menu")
set(CPACK_PACKAGE_VENDOR "Torvanel menu developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
