# Run by cpack after it has made the Debian package. The modes of the
# package's ar members (debian-binary, control.tar.*, data.tar.*) are those
# that the builder's umask gave the files cpack made them from; they are
# set to 0644, as dpkg-deb writes them, so that the same sources give the
# same package under any umask. Each member's header is 60 bytes, its mode
# 8 of them at offset 40 (the octal digits, blank-padded), its size 10 at
# offset 48; a member's data is padded to an even length.
set(torvanel_mode "100644  ")
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" torvanel_magic LIMIT 8)
  if(NOT torvanel_magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(torvanel_mode_file "${package}.mode")
  file(WRITE "${torvanel_mode_file}" "${torvanel_mode}")
  file(SIZE "${package}" torvanel_size)
  set(torvanel_offset 8)
  while(torvanel_offset LESS torvanel_size)
    file(READ "${package}" torvanel_header OFFSET ${torvanel_offset} LIMIT 60)
    string(SUBSTRING "${torvanel_header}" 40 8 torvanel_member_mode)
    string(SUBSTRING "${torvanel_header}" 48 10 torvanel_member_size)
    string(STRIP "${torvanel_member_size}" torvanel_member_size)
    if(NOT torvanel_member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${torvanel_offset}")
    endif()
    if(NOT torvanel_member_mode STREQUAL torvanel_mode)
      math(EXPR torvanel_at "${torvanel_offset} + 40")
      execute_process(COMMAND "${CPACK_TORVANEL_DD}" "if=${torvanel_mode_file}" "of=${package}" bs=1
                              "seek=${torvanel_at}" count=8 conv=notrunc status=none
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR torvanel_offset "${torvanel_offset} + 60 + ${torvanel_member_size} + ${torvanel_member_size} % 2")
  endwhile()
  file(REMOVE "${torvanel_mode_file}")
endforeach()
