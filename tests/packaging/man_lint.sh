#!/bin/sh
# The manual pages format without a single warning.
# Usage: man_lint.sh PAGE...
command -v groff >/dev/null 2>&1 || { echo "FAIL: groff is not installed (the package groff-base)"; exit 1; }
status=0
for page in "$@"; do
  warnings=$(groff -ww -man -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
exit $status
