#!/usr/bin/env bash
# Runs a command on a fresh Xvfb screen (1080 × 1920, as a phone stands) with
# SDL on its X11 driver, for the tests that drive real windows with xdotool.
#
#   run-under-xvfb.sh COMMAND [ARGUMENTS...]
#
# Exits 77 (the test is skipped) only when a program it needs is missing;
# tools/install-deps installs them all.
set -u
for tool in xvfb-run xauth xdotool; do
	if ! command -v "$tool" >/dev/null; then
		echo "SKIPPED: $tool is not installed (tools/install-deps installs it)"
		exit 77
	fi
done
exec xvfb-run -a -s "-screen 0 1080x1920x24" env SDL_VIDEODRIVER=x11 "$@"
