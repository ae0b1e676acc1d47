#!/usr/bin/env bash
# Corvane end to end: with allowAlphaNumericPIN false in the preference file, a
# space typed into a PIN field brings the "Invalid Input" alert over the
# dimmed dialog; a second space, Return and Escape do not end it, its OK does
# and empties the field, and the PIN typed afterwards is the whole reply.
#   bash tests/e2e/corvane_digits_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences allowAlphaNumericPIN false
corvane_start

request pin --title "PIN required" --primary "Please enter your PIN" --field PIN --buttons ok,cancel
dialog=$(window "PIN required")
# A point of the dialog that the alert does not cover: near its lower-left corner.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
corner_x=4 corner_y=$((HEIGHT - 4))
bright=$(brightness_at "$dialog" $corner_x $corner_y)
type_into "$dialog" "12 "
alert=$(window "Invalid Input")
dimmed() { [ "$(brightness_at "$dialog" $corner_x $corner_y)" -lt $((bright * 3 / 4)) ]; }
wait_for 10 dimmed || fail "the dialog is not dimmed under the alert"
# No key answers for the user, the second space no more than Return or
# Escape; only the OK button ends the alert.
for key in space Return Escape; do
    press_key "$alert" $key
    sleep 0.3 # the key has been handled by now
    [ "$(windows_titled "Invalid Input")" -eq 1 ] || fail "the $key key closed the alert"
done
click_alert_ok "$alert"
wait_for 10 no_window_titled "Invalid Input" || fail "OK did not close the alert"

type_into "$dialog" 4711
press_key "$dialog" Return
await_reply pin
[ "$reply" = $'button: 1 (OK)\ntext 1: 4711' ] || fail "the field was not emptied by the alert's OK: $reply"
echo "PASS: a space in a digits-only PIN field shows Invalid Input; no key but only OK ends it and empties the field"
