#!/usr/bin/env bash
# Corvane end to end: a dialog whose explanation has 250 lines, taller than
# the screen, with two PIN fields. Only its texts scroll: the window keeps the
# width of a short dialog, both fields stand in sight below the texts, and the
# PINs typed into them, with Tab between, reach the reply.
#   bash tests/e2e/corvane_tall_dialog_test.sh <build dir>
# With PELLION_SCREENSHOT_DIR set, the dialog's picture is kept there as agent-tall-dialog.png.
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
corvane_start

# field_faces <window>: how many white field faces a column of pixels meets
# in the lowest 150 rows of the window, left of the buttons and right of the
# texts' first letters.
field_faces() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "1x150+$((X + 200))+$((Y + HEIGHT - 150))" -depth 8 txt:- |
        awk -F'[()]' 'NR > 1 { white = ($2 == "255,255,255"); if (white && !inside) faces++; inside = white }
                      END { print faces + 0 }'
}

request pin --title "Tall texts" --primary "Please enter your PIN" \
    --secondary "$(printf 'x\n%.0s' {1..250})" --field PIN --field "New PIN" --buttons ok,cancel
dialog=$(window "Tall texts")
eval "$(xdotool getwindowgeometry --shell "$dialog")"
[ "$WIDTH" -eq 550 ] || fail "the dialog is $WIDTH wide, not 550 as a short one"
[ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 768 ] || fail "the dialog at $Y, $HEIGHT high, passes the 768-high screen"
wait_for 10 shows $'label\t0\tNew PIN' || fail "the second field's label is not shown"
faces=$(field_faces "$dialog")
[ "$faces" -eq 2 ] || fail "$faces field faces in sight above the buttons, not 2"

type_into "$dialog" 1234
press_key "$dialog" Tab
type_into "$dialog" 5678
import -window "$dialog" "$work/agent-tall-dialog.png"
press_key "$dialog" Return
await_reply pin
[ "$reply" = $'button: 1 (OK)\ntext 1: 1234\ntext 2: 5678' ] || fail "unexpected reply: $reply"

if [ -n "${PELLION_SCREENSHOT_DIR:-}" ]; then
    cp "$work/agent-tall-dialog.png" "$PELLION_SCREENSHOT_DIR/"
fi
echo "PASS: a dialog with texts taller than the screen keeps its width and its fields in sight below them"
