#!/bin/bash
# Keys typed while the terminal is too small, with only the notice on the
# screen, are not acted on: 1, Y and Return run no extraction, and Q does
# not end the program. Once the terminal is large enough the menu is back
# whole. Ctrl+\ still counts as the break: it ends the program at the next
# key, once keys count again.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"
FAKE=$E2E_DIR/fake-interpreter
printf '#!/bin/sh\ntouch %q\n' "$E2E_DIR/extracted" > "$FAKE"
chmod +x "$FAKE"
E2E_ENV=("COMSPEC=$FAKE")

shrink() {
  e2e_resize 80x24
  e2e_wait_text "$E2E_NOTICE"
}

E2E_NAME="too_small_keys (keys)"
e2e_start
e2e_through_start_screens
e2e_wait_image
shrink
e2e_keys 1
sleep 0.2
e2e_keys y
sleep 0.2
e2e_keys Enter
sleep 0.2
e2e_keys q
e2e_check_steady 500
e2e_screen_has "$E2E_NOTICE" || e2e_fail "the notice went"
[[ -e $E2E_DIR/extracted ]] && e2e_fail "an extraction ran while only the notice showed"
e2e_resize 80x25
e2e_wait_image
e2e_check_steady 300
[[ -e $E2E_DIR/extracted ]] && e2e_fail "an extraction ran"
e2e_keys q
e2e_wait_end 0
e2e_stop

E2E_NAME="too_small_keys (break)"
e2e_start
e2e_through_start_screens
e2e_wait_image
shrink
e2e_keys 'C-\'
e2e_check_steady 300
e2e_resize 80x25
e2e_wait_image
e2e_keys 1
e2e_wait_end 0
e2e_check_stty
e2e_check_image menu 24
E2E_NAME=too_small_keys
e2e_pass
