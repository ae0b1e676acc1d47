#!/usr/bin/env bash
# Corvane end to end, SIGTERM right at launch (a service manager stopping the
# agent as it starts). A signal that comes before the agent's first
# instruction, held back by its launcher, and signals sent as soon as the
# agent is under way and then later through its first 400 ms: each lets the
# launch finish, then shuts the agent down in the usual order with status 0.
#   bash tests/e2e/corvane_early_signal_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true
make_log_folder

# expect_launch_then_shut_down <what>: the run's lines, first to last.
expect_launch_then_shut_down() {
    local pid=$agent_pid
    corvane_wait_exit 60
    [ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status ($1)"
    expect_launch_and_shut_down_lines "$pid"
}

# The launcher blocks SIGTERM, sends it to itself and starts the agent, which
# inherits the signal pending and blocked.
agent_exec perl -MPOSIX -e \
    'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGTERM)); kill "TERM", $$; exec { $ARGV[0] } @ARGV or die' \
    >"$work/agent.out" 2>&1 &
agent_pid=$!
expect_launch_then_shut_down "SIGTERM pending before the first instruction"

# Under way: the agent holds its SIGTERM handler, or (an agent that makes
# its handler late) has connected to the display. Read without starting a
# process, so the signal follows at once.
under_way() {
    [ "/proc/$1/exe" -ef "$agent" ] || return 1
    local key value fd
    while read -r key value; do
        [ "$key" = SigCgt: ] && (( 0x$value & (1 << (15 - 1)) )) && return 0
    done <"/proc/$1/status"
    for fd in "/proc/$1/fd/"*; do
        [ -S "$fd" ] && return 0
    done
    return 1
}

for run in 0 1 2 3 4 5 6 7 8 9; do
    agent_exec >"$work/agent.out" 2>&1 &
    agent_pid=$!
    deadline=$((SECONDS + 30))
    until under_way "$agent_pid"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "run $run: the agent did not get under way"
    done
    [ "$run" -eq 0 ] || sleep "$(printf '0.%03d' $((run * 40)))"
    kill -TERM "$agent_pid"
    expect_launch_then_shut_down "SIGTERM $((run * 40)) ms after the agent got under way"
done

echo "PASS: SIGTERM before the first instruction and through the first 400 ms: the launch finishes, the shut-down follows in order, status 0"
