#!/bin/bash
# What an extraction command wrote stays on the screen when the window is
# resized, with the program started from an interactive shell as a user
# starts it. Made smaller and back, or larger and back, while the command
# runs or while " Press Return... " waits: the command's last line and the
# prompt can still be read, nothing is cleared or drawn over them, and the
# notice does not take their place. The prompt takes Return at any size,
# and its echo stays on its row; then the menu is painted as usual: whole
# at 80 x 25, and in a window still too small the notice, keys not acted
# on, until the window is large enough again.
# Arguments: torvanel-menu.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix
printf 'about item one\r\n' > "$E2E_DISK/1.TXT"
FAKE=$E2E_DIR/fake-interpreter
cat > "$FAKE" <<'SH'
#!/bin/sh
for n in 1 2 3 4 5 6; do echo "OUTPUT LINE $n"; done
echo 'COMMAND WAITING'
read -r line
echo "LAST LINE OF THE COMMAND [$line]"
SH
chmod +x "$FAKE"
E2E_ENV=("COMSPEC=$FAKE")
LAST="LAST LINE OF THE COMMAND [hello]"

# check_page WHAT [prompt]: the screen shows the command's last line and
# the prompt (with "prompt", the prompt alone: a terminal that reflows its
# lines, as tmux does, wraps each row of the page at a smaller width, the
# page being light grey on black to its last column, and the command's
# lines go up into its scrollback until the window is wide again), and
# keeps showing them: the program draws nothing after a resize.
check_page() {
  e2e_check_steady 500
  local s
  s=$(e2e_capture)
  [[ ${2:-} == prompt || $s == *"$LAST"* ]] || e2e_fail "$1: the command's last line is gone"
  [[ ${2:-} == prompt || $s == *"OUTPUT LINE 1"* ]] || e2e_fail "$1: the command's first line is gone"
  [[ $s == *"$E2E_RETURN_PROMPT"* ]] || e2e_fail "$1: the prompt is gone"
  [[ $s == *"${E2E_NOTICE:0:40}"* ]] && e2e_fail "$1: the notice took the page's place"
  return 0
}

# to_command: from the menu to the command, which waits for a line.
to_command() {
  e2e_open_field 1
  e2e_keys Enter
  e2e_wait_text "COMMAND WAITING"
}

# to_prompt: the command given its line; the prompt comes under it.
to_prompt() {
  e2e_type hello
  e2e_keys Enter
  e2e_wait_text "$E2E_RETURN_PROMPT"
}

# resized SIZE WHAT: the window made SIZE while the page shows.
resized() {
  E2E_SIZE=$1
  e2e_resize "$1"
  if [[ $1 == 80x25 ]]; then
    check_page "$2 at $1"
  else
    check_page "$2 at $1" prompt
  fi
}

e2e_start_in_shell
e2e_through_start_screens
e2e_wait_image

for size in 60x20 100x30; do
  E2E_NAME="command_page (the command runs; $size and back)"
  to_command
  E2E_SIZE=$size
  e2e_resize "$size"
  sleep 0.3
  E2E_SIZE=80x25
  e2e_resize 80x25
  sleep 0.3
  to_prompt
  check_page "after the command"
  [[ $(e2e_row 25) == "$E2E_RETURN_PROMPT"* ]] || e2e_fail "the prompt is not on row 25"
  e2e_keys Enter
  e2e_wait_image

  E2E_NAME="command_page (the prompt waits; $size and back)"
  to_command
  to_prompt
  check_page "at the prompt"
  resized "$size" "the prompt waits"
  resized 80x25 "the prompt waits"
  # Typed at the prompt, echoed on its row.
  e2e_type xy
  e2e_wait_until e2e_screen_has "$E2E_RETURN_PROMPT"xy || e2e_fail "the echo is not after the prompt"
  e2e_keys Enter
  e2e_wait_image
done

# Too small when the prompt is answered: Return still counts, and then the
# notice shows, keys not acted on, until the window is large enough.
for when in command prompt; do
  E2E_NAME="command_page (60x20 at Return; made so while the $when waits)"
  to_command
  if [[ $when == command ]]; then
    E2E_SIZE=60x20
    e2e_resize 60x20
    sleep 0.3
    to_prompt
    check_page "after the command, at 60x20" prompt
  else
    to_prompt
    resized 60x20 "the prompt waits"
  fi
  e2e_keys Enter
  e2e_wait_text "${E2E_NOTICE:0:60}"
  e2e_keys 1
  sleep 0.3
  e2e_keys y
  e2e_check_steady 500
  e2e_screen_has "${E2E_NOTICE:0:60}" || e2e_fail "the notice went"
  E2E_SIZE=80x25
  e2e_resize 80x25
  e2e_wait_image
  e2e_check_steady 300
  e2e_check_image
done

E2E_NAME=command_page
e2e_keys q
e2e_wait_end 0
e2e_pass
