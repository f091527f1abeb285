#!/usr/bin/env bash
# Runs CMD as a client of a Wayland compositor of its own: weston on its X11 back end inside an
# Xvfb of its own (weston's headless back end has no seat, so no window there ever holds the
# keys), with no panel (so no tray, as on stock GNOME), and the wayland platform. The compositor
# places every window and gives the keys to a new one, as a desktop does; a client can learn
# neither where its windows are nor keep them from being activated. Both are taken down
# afterwards, also when CMD fails; it exits with CMD's status. When Xvfb or weston is missing or
# does not start it says so and exits 77, which CTest reports as skipped.
#
# Usage: scripts/sandbox-wayland.sh CMD [ARGS...]
set -uo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 CMD [ARGS...]" >&2
    exit 2
fi

# Xvfb and weston each start in well under a second.
start_limit_seconds=10

skip() {
    echo "$0: skipped: $1" >&2
    exit 77
}

command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (scripts/setup.sh installs xvfb)"
command -v weston >/dev/null 2>&1 || skip "weston is not installed (scripts/setup.sh installs it)"

folder=$(mktemp -d /tmp/quorvel-wayland.XXXXXX)
chmod 700 "$folder"
xvfb_pid=""
weston_pid=""
stop_all() {
    for pid in "$weston_pid" "$xvfb_pid"; do
        if [[ -n "$pid" ]]; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    weston_pid=""
    xvfb_pid=""
    rm -rf "$folder"
}
trap stop_all EXIT
trap 'exit 143' TERM HUP
trap 'exit 130' INT

mkfifo "$folder/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$folder/display" \
    >"$folder/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t "$start_limit_seconds" display <"$folder/display"
if [[ -z "$display" ]]; then
    reason=$(tail -n 3 "$folder/xvfb.log" | tr '\n' ' ')
    skip "Xvfb did not start: ${reason:-no display within ${start_limit_seconds} s}"
fi

# One plain colour behind the windows: the tests find a window's edges against it, and weston's
# own tiled picture (drawn where it finds the picture installed) has no one colour to find.
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff505860\n' \
    >"$folder/weston.ini"
export XDG_RUNTIME_DIR="$folder/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=quorvel-wayland
# --debug lets a client take pictures of what the compositor shows (weston-screenshooter): a
# test sees where the compositor put a window, which the window itself never learns.
DISPLAY=":$display" weston --backend=x11-backend.so --use-pixman --socket="$socket" --debug \
    --config="$folder/weston.ini" --width=1280 --height=800 >"$folder/weston.log" 2>&1 &
weston_pid=$!
waited=0
while [[ ! -S "$XDG_RUNTIME_DIR/$socket" ]]; do
    if ! kill -0 "$weston_pid" 2>/dev/null || ((waited >= start_limit_seconds * 10)); then
        reason=$(tail -n 3 "$folder/weston.log" | tr '\n' ' ')
        skip "weston did not start: ${reason:-no socket within ${start_limit_seconds} s}"
    fi
    sleep 0.1
    waited=$((waited + 1))
done

unset DISPLAY
export WAYLAND_DISPLAY="$socket"
export QT_QPA_PLATFORM=wayland
"$@"
status=$?
stop_all
exit "$status"
