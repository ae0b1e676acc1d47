#!/usr/bin/env bash
# Corvane end to end: a PIN request as a token driver sends it; the user types
# the PIN and presses Return; the requester gets button 1 and the digits.
#   bash tests/e2e/corvane_pin_test.sh <build dir>
# With PELLION_SCREENSHOT_DIR set, the dialog's picture is kept there as agent-pin-request.png.
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
corvane_start

request pin --title "PIN required" --icon caution --primary "Please enter your PIN" \
    --secondary "Smart card in reader 1" --field PIN --buttons ok,cancel
dialog=$(window "PIN required")
wait_for 10 shows $'label\t0\tPlease enter your PIN' || fail "the primary text is not shown"
shows $'label\t0\tSmart card in reader 1' || fail "the secondary text is not shown"
shows $'label\t0\tPIN' || fail "the field's label is not shown"
type_into "$dialog" 123456
import -window "$dialog" "$work/agent-pin-request.png"
press_key "$dialog" Return

await_reply pin
[ "$reply" = $'button: 1 (OK)\ntext 1: 123456' ] || fail "unexpected reply: $reply"
[ "$(windows_titled "PIN required")" -eq 0 ] || fail "the dialog is still open"

# The agent serves the next request as well: Cancel still returns the text typed so far.
request second --title "Second PIN" --field PIN --buttons ok,cancel
dialog=$(window "Second PIN")
type_into "$dialog" 42
click_button "$dialog" 1
await_reply second
[ "$reply" = $'button: 2 (Cancel)\ntext 1: 42' ] || fail "unexpected reply to Cancel: $reply"

if [ -n "${PELLION_SCREENSHOT_DIR:-}" ]; then
    cp "$work/agent-pin-request.png" "$PELLION_SCREENSHOT_DIR/"
fi
echo "PASS: PIN typed and Return gives button 1 with the digits; Cancel gives 2 with the text"
