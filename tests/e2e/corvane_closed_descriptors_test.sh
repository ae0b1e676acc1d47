#!/usr/bin/env bash
# Corvane end to end, started by a launcher that closed its standard
# descriptors: standard error alone, then all three. The agent serves a
# request's dialog as usual, and SIGTERM ends it with status 0, its socket gone.
#   bash tests/e2e/corvane_closed_descriptors_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"

# serve_and_stop <what the launcher closed>
serve_and_stop() {
    wait_for 30 agent_serves || fail "the agent does not serve its port ($1)"
    serve_one_dialog "$1"
    kill -TERM "$agent_pid"
    corvane_wait_exit 30
    [ "$agent_status" -eq 0 ] || fail "SIGTERM ended the agent with status $agent_status ($1)"
    ! agent_serves || fail "the socket file is left behind ($1)"
}

agent_exec >"$work/agent.out" 2>&- &
agent_pid=$!
serve_and_stop "standard error closed"

agent_exec <&- >&- 2>&- &
agent_pid=$!
serve_and_stop "all three closed"

echo "PASS: with standard error closed, or all three standard descriptors, the agent serves a dialog and SIGTERM ends it with status 0"
