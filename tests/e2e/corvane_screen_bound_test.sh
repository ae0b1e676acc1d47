#!/usr/bin/env bash
# Corvane end to end: on a digits-only agent, a field named "a", 125 line
# feeds and "b" makes a dialog and an "Invalid Input" alert whose texts are
# taller than the screen. Both stay within the screen, the texts scrolling
# inside them; the alert's OK and then the dialog's OK are clicked, and the
# request is answered.
#   bash tests/e2e/corvane_screen_bound_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences allowAlphaNumericPIN false
corvane_start

# within_screen <window>: the window lies inside Xvfb's 1024 x 768 screen.
within_screen() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] ||
        fail "$2 at $X,$Y, $WIDTH x $HEIGHT, passes the 1024 x 768 screen"
}

printf -v line_feeds '%*s' 125 ''
request pin --title "Tall name" --primary "Please enter your PIN" --field "a${line_feeds// /$'\n'}b" \
    --buttons ok,cancel
dialog=$(window "Tall name")
within_screen "$dialog" "the dialog"

type_into "$dialog" "1 "
alert=$(window "Invalid Input")
within_screen "$alert" "the alert"
click_alert_ok "$alert"
wait_for 10 no_window_titled "Invalid Input" || fail "the alert's OK button did not answer it"

type_into "$dialog" 4711
click_button "$dialog" 2
await_reply pin
[ "$reply" = $'button: 1 (OK)\ntext 1: 4711' ] || fail "the dialog's OK button did not answer: $reply"
echo "PASS: a dialog and an alert with texts taller than the screen stay within it and their buttons answer"
