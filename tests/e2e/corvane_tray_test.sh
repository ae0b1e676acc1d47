#!/usr/bin/env bash
# Corvane end to end with a tray host (trayer): the agent's item sits in the
# tray; its menu's About opens one About dialog even when chosen twice; the
# open menu's Ctrl+Shift+A and Ctrl+Shift+Q choose About and Quit; Quit asks
# once; No keeps the agent serving; Yes while a request's dialog is open
# leaves that request without an answer, and the agent ends with status 0
# after logging the server's shut-down.
#   bash tests/e2e/corvane_tray_test.sh <build dir>
# With PELLION_SCREENSHOT_DIR set, agent-tray-menu.png, agent-about.png and
# agent-quit.png are kept there.
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true
make_log_folder
start_tray
corvane_start
pid=$agent_pid
wait_for_tray_item

# About, with the menu pictured while the item is highlighted.
open_tray_menu
xdotool key Down
sleep 0.3 # the highlight is drawn
eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
import -window root -crop "$((1024 - X + 24))x$((Y + HEIGHT + 24))+$((X - 24))+0" "$work/agent-tray-menu.png"
xdotool key Return
wait_for 10 menu_closed || fail "the tray menu did not close"
about=$(window "Corvane Info")
choose_tray_item 1
sleep 0.5 # a second About dialog would have been made by now
[ "$(windows_titled "Corvane Info")" -eq 1 ] || fail "About chosen twice shows $(windows_titled "Corvane Info") dialogs"
wait_for 10 shows $'label\t0\tPellion Corvane' || fail "the About dialog does not name the product"
grep -qE '^Version: 1\.0\.0 \([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, [0-9:]{8}\)$' "$work/ui-state" \
    || fail "the About dialog shows no version with the build date and time"
import -window "$about" "$work/agent-about.png"
press_key "$about" Return
wait_for 10 no_window_titled "Corvane Info" || fail "OK did not close the About dialog"

# The key equivalents work while the menu is open; Ctrl+A is none of them.
open_tray_menu
xdotool key ctrl+a
sleep 0.5 # an About dialog or a closing menu would show by now
menu_open || fail "Ctrl+A closed the tray menu"
no_window_titled "Corvane Info" || fail "Ctrl+A chose About"
xdotool key Escape
wait_for 10 menu_closed || fail "Escape did not close the tray menu"
choose_tray_item_by_key ctrl+shift+a
about=$(window "Corvane Info")
press_key "$about" Return
wait_for 10 no_window_titled "Corvane Info" || fail "OK did not close the About dialog"

# Quit, answered No: the agent goes on serving.
choose_tray_item_by_key ctrl+shift+q
quit=$(window "Please confirm")
choose_tray_item 2
sleep 0.5
[ "$(windows_titled "Please confirm")" -eq 1 ] || fail "Quit chosen twice shows $(windows_titled "Please confirm") dialogs"
shows $'label\t0\tDo you really want to quit?' || fail "the Quit dialog does not ask"
import -window "$quit" "$work/agent-quit.png"
click_button "$quit" 1 # No
wait_for 10 no_window_titled "Please confirm" || fail "No did not close the Quit dialog"

# Yes while a request's dialog is open: that request gets no reply data.
request pin --title "PIN required" --field PIN
dialog=$(window "PIN required")
choose_tray_item 2
quit=$(window "Please confirm")
click_button "$quit" 2 # Yes
# The worker gives up the request with "no reply data", but the port's
# shut-down closes the connection at once and so usually comes first: either
# way the requester gets no answer, and no dialog response.
status=0
wait "${request_pids[pin]}" || status=$?
unset "request_pids[pin]"
reply=$(cat "$work/pin.out")
case "$status:$reply" in
    "0:no reply data" | "1:corvane-request: the agent went away before it replied") ;;
    *) fail "the open request got an answer (status $status): $reply" ;;
esac
corvane_wait_exit 30
[ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status after Yes"
mapfile -t lines < <(log_lines_of "$pid")
[[ "${lines[-2]}" =~ $(server_line "$pid" 'Shutting down ipc server\.\.\.') ]] || fail "no shut-down line last but one"
[[ "${lines[-1]}" =~ $(server_line "$pid" 'IPC server shutdown complete') ]] || fail "no shut-down complete line last"

if [ -n "${PELLION_SCREENSHOT_DIR:-}" ]; then
    cp "$work/agent-tray-menu.png" "$work/agent-about.png" "$work/agent-quit.png" "$PELLION_SCREENSHOT_DIR/"
fi
echo "PASS: tray menu About once, Ctrl+Shift+A and Ctrl+Shift+Q choose About and Quit, Quit once, No keeps serving, Yes leaves an open request unanswered and exits 0"
