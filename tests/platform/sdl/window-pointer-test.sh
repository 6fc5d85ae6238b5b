#!/usr/bin/env bash
# Drives the app's window as a person would, from outside: on an X display
# (run-under-xvfb.sh gives it one), xdotool moves the real pointer and
# presses its button over the window, then quits with Ctrl+Q; the state dump
# the app writes on its way out says what the clicks did. A click on "Press"
# plays the clip that shows PressDone; a press on "Other" dragged off it
# before the release clicks nothing, so OtherDone stays hidden.
#
#   run-under-xvfb.sh window-pointer-test.sh WISHLINK CONTENT_DIR
set -u
wishlink=$1
content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$wishlink" --content "$content" --scene scenes/test_pointer.json --window 540x960 --frames 7200 --mute \
	--settings-dir "$work" --dump-state "$work/state.json" >"$work/app.log" 2>&1 &
app=$!
win=$(timeout 120 xdotool search --sync --onlyvisible --name '^Wishlink$' | head -n 1)
if [ -z "$win" ]; then
	echo "the window never showed:"
	kill "$app"
	cat "$work/app.log"
	exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$win")"
# The canvas is 1080 units wide in a 540 pixel window: two units a pixel, centred.
at() { echo $((X + 270 + $1 / 2)) $((Y + 480 - $2 / 2)); }
step() { sleep 0.15; }

# The app reads the X events at its own pace: on a busy machine events sent
# apart may reach it in one frame. The gestures are ordered so that no such
# merge changes what they do: a press dragged off Other and released away
# from it clicks nothing whatever frames its events share, a release merged
# with the next press lands off Other too, and a press and release on Press
# that share a frame are still a click.
# A press on Other (canvas (0, -300)), dragged off it and released away from it.
xdotool mousemove --sync $(at 0 -300); step
xdotool mousedown 1; step
xdotool mousemove --sync $(at 150 -420); step
xdotool mousemove --sync $(at 400 -700); step
xdotool mouseup 1; step
# A click on Press (canvas (0, 300)).
xdotool mousemove --sync $(at 0 300); step
xdotool mousedown 1; step
xdotool mouseup 1
# The click's clip plays before the app is asked to quit.
sleep 1
xdotool key --window "$win" ctrl+q
if ! wait "$app"; then
	echo "the app failed:"
	cat "$work/app.log"
	exit 1
fi

state=$(tr -d ' \n\t' <"$work/state.json")
check() {
	if ! grep -q "\"active\":$2,\"children\":\[\],\"components\":\[\],\"layer\":\"UI\",\"name\":\"$1\"" <<<"$state"; then
		echo "expected $1 to be active: $2 after the clicks"
		cat "$work/app.log"
		exit 1
	fi
}
check PressDone true
check OtherDone false
echo "window pointer ok: the click pressed Press, the drag off Other clicked nothing"
