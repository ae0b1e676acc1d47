#!/usr/bin/env bash
# Corvane end to end: with writeLogFile true, the launch line comes first and
# the ipc server's lines follow in the log file, in its file form; SIGTERM
# while idle (a logout, a service manager stopping the agent) shuts the
# server down in order, logs it, and ends the agent with status 0.
#   bash tests/e2e/corvane_logfile_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true
make_log_folder
corvane_start
pid=$agent_pid

wait_for 20 logged "IPC server setup complete" || fail "no setup line in the log file"
expect_lines "$pid" "$(launch_line "$pid")" \
    "$(server_line "$pid" 'Setting up ipc server\.\.\.')" \
    "$(server_line "$pid" 'IPC server setup complete')"
[ "$(stat -c %a "$(log_file)")" = 666 ] || fail "the new log file's mode is $(stat -c %a "$(log_file)")"

kill -TERM "$pid"
corvane_wait_exit 20
[ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status after SIGTERM"
expect_launch_and_shut_down_lines "$pid"
agent_serves && fail "the port's socket is still there"
echo "PASS: launch and ipc server lines in the log file; SIGTERM shuts down in order with status 0"
