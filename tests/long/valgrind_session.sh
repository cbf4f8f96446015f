#!/bin/sh
# Runs the in-process memory session under valgrind: it fails on any leak
# of the program's own memory or any invalid access, or when valgrind is
# missing (scripts/test-packages.sh installs it).
# Usage: valgrind_session.sh LONG_TESTS [VIEWS]
tests=$1
views=${2:-300}
command -v valgrind >/dev/null 2>&1 || { echo "FAIL: valgrind is not installed (the package valgrind)"; exit 1; }
TORVANEL_SESSION_VIEWS=$views exec valgrind --quiet --error-exitcode=99 \
  --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
  "$tests" --gtest_filter='MemorySession.*'
