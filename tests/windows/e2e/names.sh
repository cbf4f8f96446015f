#!/bin/bash
# Names in any script, in a console under Wine: a folder named Ωdisk given
# as DIR is the one the menu runs on (not Odisk, its best fit in an ANSI
# code page, which is there too), a DIR that is missing is named in the
# refusal as typed, and torvanel-pix check shows a path with é as it is.
# Arguments: torvanel-menu.exe, console-dump.exe, torvanel-pix.exe.
source "$(dirname "$0")/lib.sh"
if [[ $# -ne 3 || ! -f $3 ]]; then
  e2e_log "usage: $0 torvanel-menu.exe console-dump.exe torvanel-pix.exe"
  exit 2
fi
win_init "$1" "$2"
pix=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

mkdir "$E2E_DISK/Ωdisk" "$E2E_DISK/Odisk" "$E2E_DISK/Omissing" "$E2E_DISK/édisk"
e2e_make_pix sparse
mv -- "$E2E_DISK/SCREEN.PIX" "$E2E_DISK/Odisk/"
e2e_make_pix
cp -- "$E2E_DISK/SCREEN.PIX" "$E2E_DISK/édisk/"
mv -- "$E2E_DISK/SCREEN.PIX" "$E2E_DISK/Ωdisk/"

E2E_NAME="names (Ωdisk as DIR)"
e2e_start 'Ωdisk'
e2e_through_start_screens
win_wait_image
e2e_keys q
e2e_wait_end 0

E2E_NAME="names (a missing Ωmissing)"
WIN_PANE_ONLY=1
e2e_start 'Ωmissing'
e2e_wait_text "torvanel-menu: cannot use 'Ωmissing' as the disk's directory: "
# (A console of its own: it waits for a key, as after a double click.)
e2e_wait_text "Press a key to close this window."
win_key_until_end x
e2e_wait_end 2

E2E_NAME="names (torvanel-pix check of é)"
win_runs "$pix"
e2e_start check 'édisk\SCREEN.PIX'
e2e_wait_end 0
e2e_wait_text 'édisk\SCREEN.PIX: usable (4,000 bytes)'
E2E_NAME=names
e2e_pass
