#!/usr/bin/env bash
# Corvane end to end, its output and standard error a pipe whose reader has
# gone (`Corvane 2>&1 | head -c 100`): the lines are lost, nothing else. The
# agent serves a request's dialog, and SIGTERM, whose shut-down lines go to
# the pipe too, ends it with status 0.
#   bash tests/e2e/corvane_broken_pipe_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"

mkfifo "$work/output"
# The reader opens the pipe together with the agent, reads nothing, and goes.
sleep 600 <"$work/output" &
reader=$!
trap 'kill "$reader" 2>/dev/null || true; corvane_cleanup' EXIT
agent_exec >"$work/output" 2>&1 &
agent_pid=$!
reader_opened() { [ "/proc/$reader/exe" -ef "$(command -v sleep)" ]; }
wait_for 30 reader_opened || fail "the agent did not open its output"
kill "$reader"
wait "$reader" || true

wait_for 30 agent_serves || fail "the agent does not serve its port with its output a broken pipe"
serve_one_dialog "output a broken pipe"
kill -TERM "$agent_pid"
corvane_wait_exit 30
[ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status, its output a broken pipe"

echo "PASS: with its output a pipe whose reader has gone, the agent serves a dialog and SIGTERM ends it with status 0"
