#!/usr/bin/env bash
# Corvane end to end: a second agent started while the first serves cannot
# register the port; it logs the failure (on standard error too: its root
# holds no journal socket) and exits with status 1, and the first goes on
# serving.
#   bash tests/e2e/corvane_second_agent_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true
make_log_folder
corvane_start
first=$agent_pid

env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 PELLION_TEST_FILE_SYSTEM_ROOT="$root" \
    "$agent" >"$work/second.out" 2>&1 &
second=$!
second_gone() { ! kill -0 "$second" 2>/dev/null; }
wait_for 60 second_gone || { kill "$second"; fail "the second agent still runs"; }
second_status=0
wait "$second" || second_status=$?
[ "$second_status" -eq 1 ] || fail "the second agent ended with status $second_status, expected 1"
failure='Exception caught: "\[Corvane/Implementation/Source/IPCServer\.cpp,[0-9]+\] CFMessagePortCreateLocal\(\) has failed"'
expect_lines "$second" "$(launch_line "$second")" \
    "$(server_line "$second" 'Setting up ipc server\.\.\.')" \
    "$(file_line ERROR '[A-Za-z/]+\.cpp' "$second" "$failure")"
# The test's root has no journal socket: the lines go to standard error too.
id=$(printf '%X' "$second")
grep -qE "^Corvane\[$second\]: \[ERROR @ [A-Za-z/]+\.cpp,[0-9]+ $id,$id\] $failure\$" "$work/second.out" \
    || fail "the second agent's failure line is not on its standard error: $(cat "$work/second.out")"

request pin --title "Still serving" --field PIN
dialog=$(window "Still serving")
type_into "$dialog" 7
press_key "$dialog" Return
await_reply pin
[ "$reply" = $'button: 1 (OK)\ntext 1: 7' ] || fail "the first agent's reply: $reply"
echo "PASS: a second agent logs the port failure and exits 1; the first goes on serving"
