#!/bin/bash
# What torvanel-menu.exe costs the processor under Wine while it waits for
# a key: at the sample disk's menu (two blinking cells, which the program's
# own timer redraws each half period, 270 ms), at a menu with many blinking
# cells, and on an item panel, where nothing blinks. Prints figures; fails
# only when it cannot measure.
#
#   bench/windows_idle.sh torvanel-menu.exe console-dump.exe SOURCE-DIR [SECONDS]
#
# Run it with a Wine of its own: scripts/bench-windows.sh builds the
# programs and does. Each figure is the processor time of every thread of
# a process, from the kernel's scheduler statistics: the program's, and for
# comparison that of Wine's console host (which draws what the program
# writes on the terminal) and of the prefix's wineserver (which carries
# every console call between them, and has other work of its own). When
# strace can watch the program, the calls it makes to the wineserver (one
# each, mostly console calls) are counted too.
source "$(dirname "$0")/../tests/windows/e2e/lib.sh"
if [[ $# -lt 3 || ! -d $3/examples/disk ]]; then
  echo "usage: $0 torvanel-menu.exe console-dump.exe SOURCE-DIR [SECONDS]" >&2
  exit 2
fi
source_dir=$3
seconds=${4:-10}
win_init "$1" "$2"
E2E_NAME=windows-idle

# cpu_ns PID: processor time of every thread of the process so far, in ns.
cpu_ns() {
  local total=0 task ns
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ < "$task" 2>/dev/null || continue
    total=$((total + ns))
  done
  printf '%s\n' "$total"
}

# prefix_pid NAME: the first process of this Wine prefix whose command line
# has NAME.
prefix_pid() {
  local pid
  for pid in $(pgrep -f -- "$1"); do
    if { tr '\0' '\n' < "/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
}

# requests PID SECONDS: how many requests the process sends the wineserver
# in that time (its writes on the server's socket), or "-" when strace
# cannot watch it.
requests() {
  local log=$E2E_DIR/strace.log
  if ! command -v strace >/dev/null; then
    echo -
    return
  fi
  timeout -s INT "$2" strace -f -c -e trace=writev,write -p "$1" -o "$log" 2>/dev/null
  awk '$NF == "writev" || $NF == "write" { n += $4 } END { print n + 0 }' "$log" 2>/dev/null || echo -
}

# measure LABEL: the figures for $seconds seconds of waiting.
measure() {
  local program host server
  program=$(e2e_program_pid)
  host=$(prefix_pid 'conhost.exe')
  server=$(prefix_pid 'wineserver')
  local -A before after
  local p calls
  for p in $program $host $server; do before[$p]=$(cpu_ns "$p"); done
  sleep "$seconds"
  for p in $program $host $server; do after[$p]=$(cpu_ns "$p"); done
  # Counted apart: strace slows every call down.
  calls=$(requests "$program" "$seconds")
  e2e_check_running
  echo "$1, $seconds s:"
  report() {
    [[ -n $2 ]] || return 0
    awk -v who="$1" -v ns="$((${after[$2]} - ${before[$2]}))" -v s="$seconds" 'BEGIN {
      printf "  %-18s %8.1f ms  (%.2f%% of one core)\n", who, ns / 1e6, ns / (s * 1e7) }'
  }
  report torvanel-menu.exe "$program"
  report conhost.exe "$host"
  report wineserver "$server"
  if [[ $calls != - ]]; then
    awk -v n="$calls" -v s="$seconds" 'BEGIN {
      printf "  %-18s %8d      (%.1f a half period of 270 ms)\n", "server requests", n, n * 0.27 / s }'
  fi
}

# The sample disk's menu.
cp -- "$source_dir"/examples/disk/{SCREEN.PIX,?.TXT} "$E2E_DISK/"
e2e_start
e2e_through_start_screens
e2e_wait_text 'Press 1-6 for details, Q to quit'
measure "the sample disk's menu (2 blinking cells)"
e2e_keys q
e2e_wait_end 0

# The test menu, whose blinking cells are spread over the screen.
e2e_make_pix
e2e_start
e2e_through_start_screens
win_wait_image
measure "a menu of 146 blinking cells"
e2e_keys 3
e2e_wait_text "$E2E_QUESTION"
measure "an item panel (no blinking cell)"
e2e_keys n
win_wait_image
e2e_keys q
e2e_wait_end 0
