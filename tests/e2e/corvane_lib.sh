# Shared by the Corvane end-to-end tests (tests/e2e/corvane_*_test.sh); sourced,
# not run. Each test gets its own Xvfb (-displayfd), its own runtime folder
# for the agent's socket and its own file-system root for the fixed paths, so
# the tests may run in parallel. The agent is the test-root copy of the real
# program (bin-testroot/Corvane), which reaches "/Library/..." under
# $PELLION_TEST_FILE_SYSTEM_ROOT and reports its windows in a state file.
#
#   corvane_setup <build dir>      work folder, root, runtime folder, Xvfb
#   corvane_start                  starts the agent, waits until it serves
#   request <name> <options...>    corvane-request in the background; its
#                                  output goes to $work/<name>.out
#   ...
# Every wait is bounded; a failed check prints what the agent showed and logged.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"

work=
root=
agent=
requester=
agent_pid=
xvfb_pid=
trayer_pid=
declare -A request_pids=()

corvane_cleanup() {
    local pid
    for pid in "${request_pids[@]}" "$agent_pid" "$trayer_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    [ -n "$work" ] && rm -rf "$work"
}

fail() {
    echo "FAIL: $*" >&2
    echo "--- what the agent's windows showed:" >&2
    cat "$work/ui-state" >&2 2>/dev/null || true
    echo "--- the agent's log file:" >&2
    cat "$root/Library/Logs/rq harvelt/Corvane.log" >&2 2>/dev/null || true
    echo "--- the agent's output:" >&2
    cat "$work/agent.out" >&2 2>/dev/null || true
    exit 1
}

corvane_setup() {
    local build
    build=$(cd "$1" && pwd)
    agent=$build/bin-testroot/Corvane
    requester=$build/bin/corvane-request
    [ -x "$agent" ] || { echo "FAIL: $agent is missing; build the Corvane-testroot target" >&2; exit 1; }
    [ -x "$requester" ] || { echo "FAIL: $requester is missing; build the corvane-request target" >&2; exit 1; }

    work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e.XXXXXX")
    trap corvane_cleanup EXIT
    root=$work/root
    mkdir -p "$root/Library/Preferences"
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR=$work/run

    start_xvfb
}

# write_preferences <key> <true|false> ...: the agent's preference file in the root.
write_preferences() {
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<plist version="1.0"><dict>'
        while [ $# -ge 2 ]; do
            echo "  <key>$1</key><$2/>"
            shift 2
        done
        echo '</dict></plist>'
    } > "$root/Library/Preferences/com.harvelt.pellionCfg.plist"
}

# A folder for the log file: the agent never creates it.
make_log_folder() {
    mkdir -p "$root/Library/Logs/rq harvelt"
}

log_file() {
    echo "$root/Library/Logs/rq harvelt/Corvane.log"
}

agent_serves() { [ -S "$XDG_RUNTIME_DIR/T8NWQ3HZ5B.IPC.CRVN" ]; }
agent_gone() { ! kill -0 "$agent_pid" 2>/dev/null; }

# Starts the agent in English and waits until its port exists.
corvane_start() {
    env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
        PELLION_TEST_FILE_SYSTEM_ROOT="$root" PELLION_TEST_UI_STATE="$work/ui-state" \
        "$agent" >"$work/agent.out" 2>&1 &
    agent_pid=$!
    wait_for 30 agent_serves || fail "the agent does not serve its port"
}

# agent_exec [launcher...]: becomes the agent as corvane_start starts it, behind
# the launcher if one is given. Only as a background job, whose redirections the
# agent keeps (`agent_exec 2>&- &`); $! is then the agent's process id.
agent_exec() {
    exec env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
        PELLION_TEST_FILE_SYSTEM_ROOT="$root" PELLION_TEST_UI_STATE="$work/ui-state" "$@" "$agent"
}

# serve_one_dialog <what>: a request's dialog comes up and its reply comes back.
serve_one_dialog() {
    request served --title "PIN required" --field PIN
    local dialog
    dialog=$(window "PIN required")
    type_into "$dialog" 7
    press_key "$dialog" Return
    await_reply served
    [ "$reply" = $'button: 1 (OK)\ntext 1: 7' ] || fail "the reply ($1): $reply"
}

# corvane_wait_exit <seconds>: waits for the agent to end; sets $agent_status.
corvane_wait_exit() {
    wait_for "$1" agent_gone || fail "the agent still runs after $1 s"
    agent_status=0
    wait "$agent_pid" || agent_status=$?
    agent_pid=
}

# request <name> <corvane-request options...>
request() {
    local name=$1
    shift
    "$requester" --timeout 120 "$@" >"$work/$name.out" 2>&1 &
    request_pids[$name]=$!
}

# await_reply <name>: waits for the request to end and puts its output in $reply.
await_reply() {
    local status=0
    wait "${request_pids[$1]}" || status=$?
    unset "request_pids[$1]"
    reply=$(cat "$work/$1.out")
    [ "$status" -eq 0 ] || fail "corvane-request $1 ended with status $status: $reply"
}

# window <title>: the id of the mapped window with exactly this title, waiting up to 20 s.
window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    [ -n "$id" ] || fail "no window titled \"$1\""
    echo "$id"
}

windows_titled() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}
no_window_titled() { [ "$(windows_titled "$1")" -eq 0 ]; }

# type_into <window> <text>: types as a person would, into the focused field.
type_into() {
    xdotool windowfocus --sync "$1"
    xdotool type --delay 20 "$2"
}

press_key() {
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
}

# click_button <window> <position from the right, 1 for the rightmost>: the
# dialog's buttons stand in one row at its lower right, 82 x 32 each with 2
# between them and a margin of 3 at the right and 0 at the bottom.
click_button() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --window "$1" $((WIDTH - 3 - 41 - ($2 - 1) * 84)) $((HEIGHT - 16)) click 1
}

# click_alert_ok <alert window>: the alert's one button, OK, sits at its lower
# right, inside the layout's margins.
click_alert_ok() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --window "$1" $((WIDTH - 60)) $((HEIGHT - 28)) click 1
}

# brightness_at <window> <x> <y>: 0 to 255, of the screen at that point of the window.
brightness_at() {
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "1x1+$((X + $2))+$((Y + $3))" png:- \
        | convert png:- -format '%[fx:int(255*intensity)]' info:
}

shows() { grep -qxF "$1" "$work/ui-state" 2>/dev/null; }

# --- the status area ---

panel_docked() {
    local WIDTH=0
    eval "$(xdotool getwindowgeometry --shell "$panel" 2>/dev/null | grep WIDTH)"
    [ "$WIDTH" -ge 16 ]
}

# The agent's mapped windows that the window manager is told to leave alone
# (override-redirect): the item embedded in the tray, and an open pop-up menu.
unmanaged_windows() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^Corvane$' 2>/dev/null); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
            echo "$id"
        fi
    done
}

# Starts a tray host; call before corvane_start.
start_tray() {
    trayer --edge top --align right --widthtype request --height 28 --transparent false \
        >"$work/trayer.log" 2>&1 &
    trayer_pid=$!
    panel=$(timeout 20 xdotool search --sync --onlyvisible --name '^panel$' 2>/dev/null | head -n1) || true
    [ -n "$panel" ] || fail "the tray host did not start"
}

# Waits until the agent's item sits in the tray.
tray_item=
tray_item_found() {
    panel_docked || return 1
    tray_item=$(unmanaged_windows | head -n1)
    [ -n "$tray_item" ]
}
wait_for_tray_item() {
    wait_for 20 tray_item_found || fail "the agent's item did not appear in the tray"
}

menu_window() { unmanaged_windows | grep -vx "$tray_item" | head -n1 || true; }
menu_open() { [ -n "$(menu_window)" ]; }

# open_tray_menu: a right click on the agent's tray item, low on it, so that
# the menu opens below the item.
open_tray_menu() {
    local WIDTH HEIGHT X Y
    eval "$(xdotool getwindowgeometry --shell "$tray_item")"
    # A click that lands while the previous menu is still letting go of its
    # pointer grab is lost on a slow (sanitized, loaded) run: click again.
    local attempt
    for attempt in 1 2 3 4 5; do
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 2)) click 3
        wait_for 4 menu_open && return 0
    done
    fail "the tray menu did not open"
}

# choose_tray_item <index from 1>: opens the menu and chooses the item with the keyboard.
choose_tray_item() {
    open_tray_menu
    local i
    for ((i = 0; i < $1; i++)); do
        xdotool key Down
    done
    xdotool key Return
    wait_for 10 menu_closed || fail "the tray menu did not close"
}
menu_closed() { ! menu_open; }

# choose_tray_item_by_key <xdotool key>: opens the menu and presses the item's key equivalent.
choose_tray_item_by_key() {
    open_tray_menu
    xdotool key "$1"
    wait_for 10 menu_closed || fail "$1 did not close the tray menu"
}

# --- the log file ---

# file_line <level> <source file> <process id> <message pattern>: a pattern for
# one line of the log file as the agent writes it (its component is its
# process name), from the main thread, whose id is the process id.
file_line() {
    local id
    id=$(printf '%X' "$3")
    echo "^\[[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} $1 @ Corvane $2,[0-9]+ $id,$id\] $4\$"
}

build_info='[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'
launch_line() { file_line INFO 'Corvane/Implementation/Source/AppDelegate\.cpp' "$1" "Corvane launched \(build info: $build_info\)"; }
server_line() { file_line INFO 'Corvane/Implementation/Source/IPCServer\.cpp' "$1" "$2"; }

log_lines_of() { grep -E ",[0-9]+ $(printf '%X' "$1"),[0-9A-F]+\] " "$(log_file)" 2>/dev/null || true; }
logged() { grep -qE "$1" "$(log_file)" 2>/dev/null; }

# expect_lines <process id> <pattern>...: that process's lines are exactly these, in order.
expect_lines() {
    local pid=$1
    shift
    local lines
    mapfile -t lines < <(log_lines_of "$pid")
    [ "${#lines[@]}" -eq $# ] || fail "the log file holds ${#lines[@]} lines of process $pid, expected $#"
    local i=0 pattern
    for pattern in "$@"; do
        [[ "${lines[$i]}" =~ $pattern ]] || fail "line $((i + 1)) of process $pid: \"${lines[$i]}\" does not match $pattern"
        i=$((i + 1))
    done
}

# expect_launch_and_shut_down_lines <process id>: the process launched, served
# and shut down in order, and logged nothing else.
expect_launch_and_shut_down_lines() {
    expect_lines "$1" "$(launch_line "$1")" \
        "$(server_line "$1" 'Setting up ipc server\.\.\.')" \
        "$(server_line "$1" 'IPC server setup complete')" \
        "$(server_line "$1" 'Shutting down ipc server\.\.\.')" \
        "$(server_line "$1" 'IPC server shutdown complete')"
}
