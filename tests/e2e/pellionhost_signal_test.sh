#!/usr/bin/env bash
# pellionHost end to end, ended by SIGTERM while its registration watcher
# runs: the signal comes late in the watcher's pause or while its next query
# runs, a little later each run. The watcher goes on to the end of the
# process, so that end must not destroy what it uses: in a build with
# AddressSanitizer a run that did would report the watcher's read of freed
# memory. Each run ends with status 0 and no sanitizer report.
#   bash tests/e2e/pellionhost_signal_test.sh <build dir>
set -euo pipefail
source "$(dirname "$0")/xvfb_lib.sh"

build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/bin-testroot/pellionHost
work=$(mktemp -d "${TMPDIR:-/tmp}/pellionhost-signal-e2e.XXXXXX")
root=$work/root
tool_dir=$root/usr/bin
xvfb_pid=
program_pid=

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$work/program.log" >&2 2>/dev/null || true
    exit 1
}

process_gone() { ! kill -0 "$program_pid" 2>/dev/null; }

[ -x "$program" ] || fail "$program is missing; build the pellionHost-testroot target"

# The first query answers NO at once and has the signal sent to pellionHost
# (the tool's parent) after the delay in signal-delay; the watcher asks again
# 2 s after that answer, and the later queries take 0.3 s each.
mkdir -p "$tool_dir"
cat > "$tool_dir/pluginkit" <<'TOOL'
#!/bin/sh
here=$(dirname "$0")
date +%s.%N >> "$here/queries"
if [ "$(wc -l < "$here/queries")" -eq 1 ]; then
    (sleep "$(cat "$here/signal-delay")"; kill -TERM "$PPID") >/dev/null 2>&1 &
    exit 0
fi
sleep 0.3
TOOL
chmod 755 "$tool_dir/pluginkit"

start_xvfb

if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$top/tests/sanitizers/asan.supp"
fi

for delay in 1.5 1.6 1.7 1.8 1.9 2.0 2.1 2.2; do
    rm -f "$tool_dir/queries"
    echo "$delay" > "$tool_dir/signal-delay"
    env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
        PELLION_TEST_FILE_SYSTEM_ROOT="$root" "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    wait_for 60 process_gone || fail "pellionHost still runs a minute after its start (signal after ${delay} s)"
    status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ -s "$tool_dir/queries" ] || fail "the registry tool was never asked (signal after ${delay} s)"
    # A report from the watcher's thread may come while the main thread exits with 0.
    ! grep -qE 'Sanitizer|runtime error' "$work/program.log" \
        || fail "a sanitizer reported a fault (signal after ${delay} s)"
    [ "$status" -eq 0 ] || fail "pellionHost exited with status $status (signal after ${delay} s)"
done
echo "PASS: pellionHost ended by SIGTERM late in the watcher's pause or during its next query: status 0, no sanitizer report, 8 runs"
