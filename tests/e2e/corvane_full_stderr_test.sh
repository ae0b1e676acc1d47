#!/usr/bin/env bash
# Corvane end to end, with no journal and its standard error a pipe that is
# full and that nobody reads (a logger that stalls): the lines that do not
# fit are dropped, nothing else. The agent serves a request's dialog, its log
# file holds every line, lines go to standard error again once the pipe has
# room, and SIGTERM ends the agent in the usual order with status 0.
#   bash tests/e2e/corvane_full_stderr_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true
make_log_folder

errors=$work/errors
mkfifo "$errors"
# Holds the pipe open (read and write, so the open does not wait) and reads nothing.
sleep 600 <>"$errors" &
reader=$!
# The reader goes first: a blocked agent then sees a broken pipe and can end.
trap 'kill "$reader" 2>/dev/null || true; corvane_cleanup' EXIT
reader_opened() { [ "/proc/$reader/exe" -ef "$(command -v sleep)" ]; }
wait_for 30 reader_opened || fail "the reader did not open the pipe"

# Whole pages, each written at once, until the next one does not fit.
pipe_takes() { dd if=/dev/zero of="$errors" bs="$1" count="$2" oflag=nonblock conv=notrunc status=none 2>/dev/null; }
! pipe_takes 4096 1024 || fail "the pipe took 4 MiB"
! pipe_takes 1 1 || fail "the pipe is not full"

agent_exec >"$work/agent.out" 2>"$errors" &
agent_pid=$!
pid=$agent_pid
wait_for 30 agent_serves || fail "the agent does not serve its port with its standard error full"
serve_one_dialog "standard error full"

# Read the filler: the pipe has room again.
head -c 65536 "$errors" >/dev/null
kill -TERM "$agent_pid"
corvane_wait_exit 30
[ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status, its standard error full"
expect_launch_and_shut_down_lines "$pid"

# What reached the pipe after the filler: the shut-down lines, whole, and
# nothing of the launch.
written=$(dd if="$errors" iflag=nonblock bs=65536 status=none 2>/dev/null || true)
id=$(printf '%X' "$pid")
shut_down_line() { echo "Corvane\[$pid\]: \[INFO @ Corvane/Implementation/Source/IPCServer\.cpp,[0-9]+ $id,$id\] $1"; }
expected="^$(shut_down_line 'Shutting down ipc server\.\.\.')"$'\n'"$(shut_down_line 'IPC server shutdown complete')\$"
[[ "$written" =~ $expected ]] || fail "standard error after the pipe had room: \"$written\""

echo "PASS: with its standard error a full pipe, the agent serves, drops the lines that do not fit, writes them again once there is room, and SIGTERM ends it with status 0"
