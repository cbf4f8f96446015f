# Run by cpack before it makes a package: the package's time stamps are
# SOURCE_DATE_EPOCH's, so that the same sources give the same package. The
# builder's value is kept; else, in a git checkout, it is the time of the
# last commit, and outside one the release date. A checkout that git
# cannot read (one it refuses as owned by another user, say) stops the
# package, saying why: a date taken otherwise would make another package
# of the same sources.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(torvanel_source "${CPACK_TORVANEL_SOURCE_DIR}")
  if(EXISTS "${torvanel_source}/.git")
    set(torvanel_why "")
    find_program(torvanel_git git)
    if(torvanel_git)
      execute_process(COMMAND "${torvanel_git}" -C "${torvanel_source}" log -1 --format=%ct
                      OUTPUT_VARIABLE torvanel_commit_time
                      ERROR_VARIABLE torvanel_git_said
                      RESULT_VARIABLE torvanel_git_status
                      OUTPUT_STRIP_TRAILING_WHITESPACE
                      ERROR_STRIP_TRAILING_WHITESPACE)
      if(NOT torvanel_git_status EQUAL 0 OR NOT torvanel_commit_time MATCHES "^[0-9]+$")
        set(torvanel_why "git cannot read it (status ${torvanel_git_status}):\n  ${torvanel_git_said}")
      endif()
    else()
      set(torvanel_why "git is not installed (apt-get install git)")
    endif()
    if(torvanel_why)
      message(FATAL_ERROR
        "The package is not made. Its date is the time of the last commit of the sources, a git checkout "
        "(${torvanel_source}), and ${torvanel_why}\n"
        "Make the package as the checkout's owner, let git read it (git config --global --add "
        "safe.directory ${torvanel_source}), or give the date:\n"
        "  SOURCE_DATE_EPOCH=$(git -C ${torvanel_source} log -1 --format=%ct) cpack -G DEB")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${torvanel_commit_time}")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TORVANEL_RELEASE_EPOCH}")
  endif()
endif()
