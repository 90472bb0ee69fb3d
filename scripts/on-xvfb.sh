#!/usr/bin/env bash
# Runs a command on a private X display with a window manager, as a person's desktop would
# deliver input to it:  scripts/on-xvfb.sh program [arguments…]
# Xvfb picks a free display number itself (parallel runs never share one). Without Xvfb,
# openbox or xdotool the command runs as it is; tests that need the display skip themselves.
set -uo pipefail
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null 2>&1 || exec "$@"
done
work="$(mktemp -d /tmp/on-xvfb.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do grep -q '[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
grep -q '[0-9]' "$work/display" || { cat "$work/xvfb.log" >&2; echo "Xvfb told no display" >&2; exit 1; }
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
for _ in $(seq 300); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#' && break; sleep 0.1; done
export QT_QPA_PLATFORM=xcb
"$@"
status=$?
exit "$status"
