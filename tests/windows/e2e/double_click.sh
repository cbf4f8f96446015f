#!/bin/bash
# The ZIP as a Windows user meets it: unpacked, and torvanel-menu.exe started
# as a double-click starts it, in its own folder with no argument and in a
# console window made for it alone. It runs the sample disk: the menu of
# its SCREEN.PIX, and item 3 extracted by 3.BAT beside it (with a stand-in
# for the tar.exe of Windows, which Wine lacks). When it ends on the error
# screen (a description gone missing), the window stays, showing the
# reason, until a key is pressed; started from cmd.exe, whose window stays
# anyway, it ends at once. Started from inside the ZIP, not unpacked, it
# says that its picture is missing and that the ZIP is to be unpacked.
# Arguments: torvanel-menu.exe, console-dump.exe, stand-in tar.exe, the
# build tree, the source tree.
source "$(dirname "$0")/lib.sh"
if [[ $# -ne 5 || ! -f $3 || ! -f $4/CPackConfig.cmake || ! -f $5/examples/disk-src/screen.txt ]]; then
  e2e_log "usage: $0 torvanel-menu.exe console-dump.exe stand-in-tar.exe BUILD-DIR SOURCE-DIR"
  exit 2
fi
win_init "$1" "$2"
stand_in_tar=$3
build_dir=$4
source_dir=$5

# The ZIP, made and unpacked as a user would.
(cd "$build_dir" && cpack -G ZIP -B "$E2E_DIR/package") > "$E2E_DIR/cpack.log" 2>&1 \
  || e2e_fail "cpack -G ZIP failed: $(cat "$E2E_DIR/cpack.log")"
"$E2E_PY" - "$E2E_DIR"/package/*.zip "$E2E_DIR/unpacked" <<'PY' || e2e_fail "could not unpack the ZIP"
import sys, zipfile
zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])
PY
folders=("$E2E_DIR"/unpacked/*/)
[[ ${#folders[@]} -eq 1 && -f ${folders[0]}torvanel-menu.exe ]] || e2e_fail "the ZIP holds no folder with torvanel-menu.exe"
E2E_DISK=${folders[0]%/}
win_runs "$E2E_DISK/torvanel-menu.exe"

# The tar.exe of Windows 10 and later, in the prefix's System32.
system32=${WINEPREFIX:-$HOME/.wine}/drive_c/windows/system32
[[ -d $system32 ]] || e2e_fail "no Wine prefix at ${system32%/drive_c/*}"
[[ -e $system32/tar.exe ]] && e2e_fail "the Wine prefix has a tar.exe of its own"
cp -- "$stand_in_tar" "$system32/tar.exe" || e2e_fail "cannot put a tar.exe in $system32"
trap 'rm -f -- "$system32/tar.exe"; e2e_cleanup' EXIT

E2E_NAME="double click (the sample disk's menu)"
e2e_start
e2e_through_start_screens
e2e_wait_text "Press 1-6 for details, Q to quit"
# Every row's text as the picture has it (blanks at the end aside).
mapfile -t picture < "$source_dir/examples/disk-src/screen.txt"
win_dump || win_fail "cannot read the console"
for row in $(seq 1 25); do
  shown=$(win_row "$row")
  shown=${shown%"${shown##*[! ]}"}
  want=${picture[row - 1]}
  want=${want%"${want##*[! ]}"}
  [[ $shown == "$want" ]] || win_fail "row $row is not the sample disk's: $shown"
done

E2E_NAME="double click (item 3 extracted beside the menu)"
e2e_open_field 3
e2e_keys Enter
e2e_wait_text "$E2E_RETURN_PROMPT" 60
e2e_screen_has "files written to drives\\c\\glyphs beside the menu." || win_fail "3.BAT did not say where it extracted"
for file in "$source_dir"/examples/disk-src/items/glyphs/*; do
  cmp -s -- "$file" "$E2E_DISK/drives/c/glyphs/$(basename "$file")" \
    || win_fail "$(basename "$file") did not arrive in drives\\c\\glyphs"
done
e2e_keys Enter
e2e_wait_text "Press 1-6 for details, Q to quit"

E2E_NAME="double click (the error screen stays until a key)"
# 3.TXT goes missing: item 3 ends on the error screen. (The waits read the
# pane from now on.)
rm -f -- "$E2E_DISK/3.TXT"
WIN_PANE_ONLY=1
e2e_keys 3
e2e_wait_text "Press a key to close this window."
e2e_screen_has "$E2E_ERROR_MESSAGE" || win_fail "the error screen is not shown"
e2e_screen_has "torvanel-menu: 3.TXT: " || win_fail "the reason is not shown"
sleep 1
e2e_check_running
win_key_until_end x
e2e_wait_end 1
e2e_check_stty

E2E_NAME="double click (from cmd.exe, the error ends at once)"
WIN_PANE_ONLY=""
rm -f -- "$E2E_DISK/SCREEN.PIX"
win_runs cmd /c torvanel-menu.exe
e2e_start
e2e_through_start_screens
e2e_wait_end 1
e2e_screen_has "Press a key" && win_fail "a window shared with cmd.exe waited for a key"

E2E_NAME="double click (from inside the ZIP, not unpacked)"
# Explorer runs a program double-clicked inside a ZIP from a folder of its
# own, the program alone in it: the picture is missing, and the reason
# says so and what to do.
WIN_PANE_ONLY=1
E2E_DISK=$E2E_DIR/inside-zip
mkdir "$E2E_DISK" && cp -- "$1" "$E2E_DISK/torvanel-menu.exe" || e2e_fail "cannot copy the program"
win_runs "$E2E_DISK/torvanel-menu.exe"
e2e_start
e2e_through_start_screens
e2e_wait_text "Press a key to close this window."
said=$(e2e_capture | tr -d '\n')
[[ $said == *"torvanel-menu: SCREEN.PIX: missing; an empty one was made in its place"* ]] \
  || win_fail "the reason does not say the picture is missing"
[[ $said == *"unpack the ZIP first"* ]] || win_fail "the reason does not say to unpack the ZIP"
win_key_until_end x
e2e_wait_end 1
[[ -f $E2E_DISK/SCREEN.PIX && ! -s $E2E_DISK/SCREEN.PIX ]] || win_fail "no empty SCREEN.PIX was left"
E2E_NAME="double click"
e2e_pass
