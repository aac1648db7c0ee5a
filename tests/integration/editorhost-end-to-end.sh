#!/usr/bin/env bash
# The module's editor in Steinberg's editorhost sample, a host whose window is not the framework's: it gives the
# plug-in's window the keyboard focus only when it is clicked, so the window's focus-in arrives after the click
# that opened a text entry. With real X input right after the window opens:
#   - a double-click on IN, "-7", Return reaches the host as one edit of -7 dB (begin, perform, end);
#   - "3g", BackSpace, Return in OUT's entry reaches it as +3 dB: the "g" was in the field, not a shortcut;
#   - Save Preset from the browser, "Real Host", Return saves User/Real Host.qel;
#   - closing the window (the window manager's close) ends the host with exit status 0.
# The host prints the edits its component handler receives (scripts/editorhost.patch). The test runs on an X
# display of its own, with a window manager (under a bare Xvfb the framework's window code can abort the host
# with BadAtom), so the window manager never touches the display the other tests share.
#
# usage: editorhost-end-to-end.sh EDITORHOST MODULE
# Exit codes: 0 pass, 1 fail, 77 editorhost not installed (reported by CTest as skipped).

set -u

editorhost=${1:?usage: editorhost-end-to-end.sh EDITORHOST MODULE}
module=${2:?usage: editorhost-end-to-end.sh EDITORHOST MODULE}

if [[ ! -x "$editorhost" ]]; then
    echo "SKIP: editorhost not found at $editorhost (scripts/install-dependencies.sh builds it)"
    exit 77
fi

fail() {
    echo "FAIL: $*"
    if [[ -f "$work/host.err" ]]; then
        echo "---- host output"
        cat "$work/host.out" "$work/host.err"
    fi
    exit 1
}

[[ -d "$module" ]] || { echo "FAIL: no module at $module"; exit 1; }

for tool in Xvfb openbox xdotool; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-dependencies.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pivra-editorhost-XXXXXX") || exit 1
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Polls a condition every 100 ms; the time limit only bounds a failure.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The module installs its factory presets into the user's folder: give it a home of its own.
mkdir -p "$work/.config"
export HOME="$work" XDG_CONFIG_HOME="$work/.config"

# A display of its own: Xvfb writes the number it chose.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

openbox --startup "touch $work/wm-ready" > "$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 30 test -e "$work/wm-ready" || fail "openbox did not start: $(cat "$work/openbox.log")"

"$editorhost" --componentHandler "$module" > "$work/host.out" 2> "$work/host.err" &
host=$!
pids+=("$host")

# The plug-in's window, once it is on screen inside the host's: the framework marks its windows with the
# process id (the host's own window does not carry one).
find_window() {
    window=$(xdotool search --onlyvisible --pid "$host" 2> /dev/null | head -n 1)
    [[ -n "$window" ]] && xdotool getwindowgeometry "$window" 2> /dev/null | grep -q 'Geometry: 800x480'
}

window=""
wait_for 60 find_window || fail "the editor's window did not open"
kill -0 "$host" 2> /dev/null || fail "the host ended early"

# Positions in the editor's own coordinates.
click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat "${3:-1}" --delay 80 1; }
type_text() { xdotool type --delay 40 -- "$1"; }

# An edit of one parameter to a normalised value: begin, perform, end of the same id, in a row.
has_edit() {
    awk -v want="$1" '
        { split($0, f, " "); kind[NR] = f[1]; id[NR] = f[2]; value[NR] = f[3] }
        END {
            for (i = 2; i < NR; ++i) {
                d = value[i] - want
                if (kind[i] == "performEdit" && d * d < 1e-8 && kind[i - 1] == "beginEdit" && id[i - 1] == id[i] && kind[i + 1] == "endEdit" && id[i + 1] == id[i])
                    exit 0
            }
            exit 1
        }' "$work/host.err"
}

# IN and OUT run from -30 to +30 dB: -7 dB is 23/60, +3 dB is 33/60.
click 77 264 2
type_text "-7"
xdotool key Return
wait_for 30 has_edit 0.383333 || fail "no host edit of IN to -7 dB"

click 237 264 2
type_text "3g"
xdotool key --delay 40 BackSpace Return
wait_for 30 has_edit 0.550000 || fail "no host edit of OUT to +3 dB (the \"g\" did not stay in the entry)"

# The browser under the preset display, scrolled to its end: "Save Preset" is the row above "Delete Preset",
# the 13th of its 14 rows (rows of 28 pixels from 4 below the call-out's top at 55).
click 368 32
xdotool mousemove --window "$window" 355 250 click --repeat 30 --delay 20 5
click 355 409
type_text "Real Host"
xdotool key Return
saved_file() { [[ -f "$XDG_CONFIG_HOME/Kobrix/Pivra/Presets/User/Real Host.qel" ]]; }
wait_for 30 saved_file || fail "the typed name did not name the saved preset: $(cd "$XDG_CONFIG_HOME" && find . -name '*.qel' -path '*User*')"

# The window manager's close: the host takes the editor down and ends.
host_ended() { [[ ! -e "/proc/$host" ]] || [[ "$(awk '{ print $3 }' "/proc/$host/stat" 2> /dev/null)" == Z ]]; }
xdotool key alt+F4
wait_for 60 host_ended || fail "the host did not end after its window was closed"
wait "$host"
status=$?
((status == 0)) || fail "the host ended with status $status after its window was closed"

echo "PASS: typed values reached the host, the typed name named the preset, the host ended cleanly"
exit 0
