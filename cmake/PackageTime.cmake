# Run by cpack before it makes a package: the package's time stamps are
# SOURCE_DATE_EPOCH's, so that the same sources give the same package. The
# builder's value is kept; else it is the time of the last commit of the
# sources, or, outside a git checkout, the release date.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(torvanel_time "${CPACK_TORVANEL_RELEASE_EPOCH}")
  find_program(torvanel_git git)
  if(torvanel_git)
    execute_process(COMMAND "${torvanel_git}" -C "${CPACK_TORVANEL_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE torvanel_commit_time
                    RESULT_VARIABLE torvanel_git_status
                    OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    if(torvanel_git_status EQUAL 0 AND torvanel_commit_time MATCHES "^[0-9]+$")
      set(torvanel_time "${torvanel_commit_time}")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${torvanel_time}")
endif()
