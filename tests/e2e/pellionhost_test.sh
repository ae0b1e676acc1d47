#!/usr/bin/env bash
# pellionHost end to end: the real program, built as its test-root copy
# (bin-testroot/), under its own Xvfb, with a fake registry tool at
# <root>/usr/bin/pluginkit that misbehaves on its second query (it prints
# without end) and lists the token driver on its third, leaving a background
# child that holds its standard output open.
#   bash tests/e2e/pellionhost_test.sh <build dir>
# With PELLION_SCREENSHOT_DIR set, the pictures of the two window states are
# kept there as host-registering.png and host-registered.png.
set -euo pipefail
source "$(dirname "$0")/xvfb_lib.sh"

build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/bin-testroot/pellionHost
work=$(mktemp -d "${TMPDIR:-/tmp}/pellionhost-e2e.XXXXXX")
root=$work/root
tool_dir=$root/usr/bin
state=$work/ui-state
xvfb_pid=
program_pid=

cleanup() {
    touch "$tool_dir/release" 2>/dev/null || true
    [ -s "$tool_dir/child" ] && kill "$(cat "$tool_dir/child")" 2>/dev/null || true
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- what the window showed:" >&2
    cat "$state" >&2 2>/dev/null || true
    echo "--- program output:" >&2
    cat "$work/program.log" >&2 2>/dev/null || true
    exit 1
}

shows() { grep -qxF "$1" "$state" 2>/dev/null; }
queries() { wc -l < "$tool_dir/queries" 2>/dev/null || echo 0; }
has_queries() { [ "$(queries)" -ge "$1" ]; }
process_gone() { ! kill -0 "$program_pid" 2>/dev/null; }
# Kilobytes of a "Vm..." line of the program's /proc status.
program_kilobytes() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$program_pid/status"; }

[ -x "$program" ] || fail "$program is missing; build the pellionHost-testroot target"

# The first answer waits until the test has seen the registering state, so a
# slow start cannot skip it; the second never ends by itself; the third lists
# the driver.
mkdir -p "$tool_dir"
cat > "$tool_dir/pluginkit" <<'TOOL'
#!/bin/sh
here=$(dirname "$0")
date +%s.%N >> "$here/queries"
if [ "$(wc -l < "$here/queries")" -eq 1 ]; then
    waited=0
    while [ ! -e "$here/release" ] && [ "$waited" -lt 1200 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    echo "com.harvelt.other(1.0)"
    date +%s.%N > "$here/first-answer"
    exit 0
fi
if [ "$(wc -l < "$here/queries")" -eq 2 ]; then
    echo $$ > "$here/flood"
    exec yes
fi
echo "+    com.harvelt.pellionHost.pellion(1.0)"
sleep 100000 &
echo $! > "$here/child"
TOOL
chmod 755 "$tool_dir/pluginkit"

start_xvfb

# A build with AddressSanitizer connects to X11 through libraries built without it.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$top/tests/sanitizers/asan.supp"
fi
env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
    PELLION_TEST_FILE_SYSTEM_ROOT="$root" PELLION_TEST_UI_STATE="$state" \
    "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# Registering: the title, the status text, a turning spinner and Cancel.
wait_for 30 shows $'window\tpellionHost' || fail "no window titled pellionHost"
wait_for 10 shows $'label\t0\tRegistering the pellion token driver...' || fail "no registering text"
shows $'spinner\t0\t1' || fail "the spinner does not turn"
shows $'button\t0\tCancel' || fail "no Cancel button"
window=$(xdotool search --sync --onlyvisible --name '^pellionHost$' | head -n1)
[ -n "$window" ] || fail "the X window titled pellionHost is not mapped"
wait_for 10 has_queries 1 || fail "the registry tool was not asked at once"
import -window "$window" "$work/host-registering.png"
# The peak resident size starts again from here, so the start-up does not count.
echo 5 > "/proc/$program_pid/clear_refs"
resident_before=$(program_kilobytes VmRSS)

# The first answer is negative; the second query comes 2 s later and floods
# until the program ends it; the third lists the driver.
touch "$tool_dir/release"
wait_for 60 shows $'label\t0\tThe pellion token driver was registered successfully' \
    || fail "no registered text"
shows $'button\t0\tOK' || fail "the button does not read OK"
shows $'spinner\t1\t1' || fail "the spinner is not hidden"
shows $'window\tpellionHost' || fail "the window title changed"
pause=$(awk -v answered="$(cat "$tool_dir/first-answer")" -v asked="$(sed -n 2p "$tool_dir/queries")" \
    'BEGIN { print asked - answered }')
awk -v pause="$pause" 'BEGIN { exit !(pause >= 1.9) }' || fail "second query only ${pause}s after the first answer"
! kill -0 "$(cat "$tool_dir/flood")" 2>/dev/null || fail "the flooding tool still runs"
resident_peak=$(program_kilobytes VmHWM)
[ $((resident_peak - resident_before)) -lt 32768 ] \
    || fail "the flood raised the resident size from ${resident_before} kB to ${resident_peak} kB"
import -window "$window" "$work/host-registered.png"

# Registered: no more queries.
sleep 2.5
[ "$(queries)" -eq 3 ] || fail "the tool was asked $(queries) times, expected 3"

# The highlighted OK is a look only: no key presses it.
xdotool windowfocus --sync "$window"
xdotool key Return space Escape
sleep 0.3 # the keys have been handled by now
! process_gone || fail "a key ended pellionHost"

# Pressing OK ends the program.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH - 25)) $((HEIGHT - 20)) click 1
wait_for 10 process_gone || fail "pellionHost still runs after OK was pressed"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "pellionHost exited with status $status"

if [ -n "${PELLION_SCREENSHOT_DIR:-}" ]; then
    cp "$work/host-registering.png" "$work/host-registered.png" "$PELLION_SCREENSHOT_DIR/"
fi
echo "PASS: pellionHost registering, a flood ended, registered after the third query, not ended by keys, ended by OK"
