# Run by cpack in a build tree not configured for the Debian package: the
# Debian package is refused there (other kinds of archive are not).
if(CPACK_GENERATOR STREQUAL "DEB")
  message(FATAL_ERROR
    "This build tree is not configured for the Debian package. Build it in a "
    "tree of its own:\n"
    "  cmake -S . -B build-deb -DTORVANEL_DEB=ON -DTORVANEL_TESTS=OFF\n"
    "  cmake --build build-deb\n"
    "  (cd build-deb && cpack -G DEB)")
endif()
