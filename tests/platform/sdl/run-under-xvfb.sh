#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, a 1080 × 1920 screen, as a
# phone stands) with SDL on its X11 driver, for the tests that drive real
# windows with xdotool.
#
#   run-under-xvfb.sh COMMAND [ARGUMENTS...]
#
# Each run starts its own server: Xvfb picks a free display number itself
# (-displayfd), so runs started at the same moment never race for one. The
# server takes only local connections that bring this run's own cookie. The
# command starts once the server answers a client, and the server is stopped
# when the command ends, whatever its outcome; the command's exit status is
# the script's. Exits 77 (the test is skipped) only when a program it needs
# is missing; tools/install-deps installs them all.
set -u
for tool in Xvfb xauth xdotool; do
	if ! command -v "$tool" >/dev/null; then
		echo "SKIPPED: $tool is not installed (tools/install-deps installs it)"
		exit 77
	fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/wishlink-xvfb.XXXXXX") || exit 1
server=
cleanup()
{
	if [ -n "$server" ]; then
		kill "$server" 2>/dev/null
		wait "$server" 2>/dev/null
	fi
	rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A cookie that holds for whatever display number the server takes (the
# address family "wild", written in xauth's numeric form).
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
auth="$work/auth"
name_hex=$(printf 'MIT-MAGIC-COOKIE-1' | od -An -tx1 | tr -d ' \n')
if ! echo "ffff 0000  0000  0012 $name_hex 0010 $cookie" | xauth -q -f "$auth" nmerge - 2>"$work/xauth.log"; then
	echo "run-under-xvfb: xauth could not write the cookie:"
	cat "$work/xauth.log"
	exit 1
fi

Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp -auth "$auth" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!

# The server writes its display number once it listens; then a client must
# get an answer. The loop's cap is only a last guard for a server that hangs.
display=
for _ in $(seq 1 1200); do
	if ! kill -0 "$server" 2>/dev/null; then
		echo "run-under-xvfb: Xvfb ended before it took a client:"
		cat "$work/xvfb.log"
		server=
		exit 1
	fi
	if [ -z "$display" ] && grep -q . "$work/display" 2>/dev/null; then
		display=:$(head -n 1 "$work/display" | tr -d '[:space:]')
	fi
	if [ -n "$display" ] && DISPLAY=$display XAUTHORITY=$auth xdotool getdisplaygeometry >/dev/null 2>&1; then
		break
	fi
	sleep 0.05
done
if [ -z "$display" ] || ! DISPLAY=$display XAUTHORITY=$auth xdotool getdisplaygeometry >/dev/null 2>&1; then
	echo "run-under-xvfb: Xvfb never answered on ${display:-its display}:"
	cat "$work/xvfb.log"
	exit 1
fi

DISPLAY=$display XAUTHORITY=$auth SDL_VIDEODRIVER=x11 "$@"
status=$?
exit "$status"
