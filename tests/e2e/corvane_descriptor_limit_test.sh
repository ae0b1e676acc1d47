#!/usr/bin/env bash
# Corvane end to end: the agent kept to 64 descriptors, the least it starts
# with, while a requester holds 100 connections open. The agent holds those
# that its limit leaves beyond its own descriptors and the toolkit's reserve,
# rests instead of spinning, still shows the dialog asked for over the first
# connection and answers it, ends on SIGTERM with status 0, and every one of
# the 100 connections, held or waiting, reads end of file.
#   bash tests/e2e/corvane_descriptor_limit_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
holder=$(dirname "$requester")/corvane-hold-connections
[ -x "$holder" ] || fail "$holder is missing; build the corvane-hold-connections target"

# A hard limit: the agent raises its soft limit to the hard one.
( ulimit -n 64; agent_exec ) >"$work/agent.out" 2>&1 &
agent_pid=$!
wait_for 30 agent_serves || fail "the agent does not serve its port"

"$holder" "$XDG_RUNTIME_DIR/T8NWQ3HZ5B.IPC.CRVN" 100 "PIN required" >"$work/held.out" 2>&1 &
holder_pid=$!
request_pids[held]=$holder_pid
holds_all() { grep -qx 'held 100' "$work/held.out"; }
wait_for 20 holds_all || fail "the requester could not connect 100 times: $(cat "$work/held.out")"

# With nothing asked of it, the agent stays idle: CPU time in clock ticks,
# user and system, of its threads together, over 2 s, kept well below busy.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$agent_pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep 2
used=$(($(cpu_ticks) - before))
[ "$used" -lt "$ticks_per_second" ] || fail "the agent used $used of $((2 * ticks_per_second)) ticks in 2 s with connections waiting"

kill -USR1 "$holder_pid"
dialog=$(window "PIN required")

type_into "$dialog" 1234
press_key "$dialog" Return
answered() { grep -qx 'button: 1 text: 1234' "$work/held.out"; }
wait_for 20 answered || fail "no reply to the dialog: $(cat "$work/held.out")"

kill -TERM "$agent_pid"
corvane_wait_exit 20
[ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status"
wait "$holder_pid" || fail "the requester failed: $(cat "$work/held.out")"
unset "request_pids[held]"
grep -qx 'end of file: 100 of 100' "$work/held.out" || fail "not every connection read end of file: $(cat "$work/held.out")"

echo "PASS: with 64 descriptors and 100 connections held the agent rests, shows and answers the dialog, and ends on SIGTERM; every connection reads end of file"
