# The build for the Debian package (TORVANEL_DEB): the distribution's own
# compiler and linker flags, hardening included, as dpkg-buildflags gives
# them (DEB_BUILD_MAINT_OPTIONS and DEB_*FLAGS_APPEND are honoured), with no
# optimisation of CMake's build types on top, installed under /usr.
find_program(TORVANEL_DPKG_BUILDFLAGS dpkg-buildflags)
# Every hardening feature the distribution has, unless the builder chose.
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
endif()
if(NOT TORVANEL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "TORVANEL_DEB needs dpkg-buildflags (apt-get install dpkg-dev)")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # From the source directory: the flags map its path out of the binaries.
  execute_process(COMMAND ${TORVANEL_DPKG_BUILDFLAGS} --get ${kind}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE TORVANEL_DEB_${kind}
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${TORVANEL_DEB_CPPFLAGS} ${TORVANEL_DEB_CXXFLAGS}")
# The build tree's path is mapped out too (the debug information names it,
# and the build ID is taken before it is stripped), so that the same
# sources give the same programs wherever they are built.
string(APPEND CMAKE_CXX_FLAGS " -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${TORVANEL_DEB_LDFLAGS}")
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE None)
endif()
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install path prefix" FORCE)
endif()
message(STATUS "Debian package build: ${CMAKE_CXX_FLAGS} | ${CMAKE_EXE_LINKER_FLAGS}")
