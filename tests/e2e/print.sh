#!/bin/bash
# The order form printed from the offers screen: with TORVANEL_PRINTER
# naming a file, a key ends the how-to-use screen, P prints the form into
# the file and goes on to the menu, and Q ends the program as usual.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_make_pix

printer=$E2E_DIR/printer.out
E2E_ENV=("TORVANEL_PRINTER=$printer")
e2e_start
e2e_wait_until e2e_started || e2e_fail "the how-to-use screen did not come"
e2e_press_until Space e2e_past_howto || e2e_fail "the offers screen did not come"
e2e_keys p
e2e_wait_image
[[ -f $printer ]] || e2e_fail "nothing was printed"
# 56 lines, each ended by CR LF; the page eject before the last line end;
# the pound signs as byte 156, six of them.
form=$(od -An -v -tu1 "$printer" | tr -s ' \n' '\n\n' | sed '/^$/d')
[[ $(grep -c '^13$' <<<"$form") == 56 ]] || e2e_fail "the form does not have 56 lines"
[[ $(grep -c '^156$' <<<"$form") == 6 ]] || e2e_fail "the form does not have six pound signs"
[[ $(tail -n 3 <<<"$form" | tr '\n' ' ') == "12 13 10 " ]] \
  || e2e_fail "the form does not end with a form feed and a line end"
head -n 1 "$printer" | grep -q '^VELTRANA / DORIMEX SUBSCRIPTION FORM' \
  || e2e_fail "the form's first line is wrong"
e2e_keys q
e2e_wait_end 0
e2e_check_stty
e2e_pass
