#!/usr/bin/env bash
# Sets up, builds and runs every test. Arguments go to ctest (e.g. -L core).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
"$here/setup.sh"
source "$here/env.sh"
# `make run` builds the same folder without tests: turn them back on. The benchmarks are not
# needed to test (`make bench` builds them).
TUVO_BUILD_TARGETS=all "$here/build.sh" -DTUVO_BUILD_TESTS=ON
build="${BUILD_DIR:-$root/build}"
# A build folder that has never run its tests starts the longest first (ctest keeps what each
# took in its cost file): otherwise one core idles at the end while a long one finishes.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [[ ! -s "$costs" ]]; then
  mkdir -p "$(dirname "$costs")"
  cp "$here/test-costs.txt" "$costs"
fi
rm -rf "$build/test-results"
mkdir -p "$build/test-results"
log="$build/test-results/ctest.log"
status=0
# Programs that drive real processes, displays, sockets or audio, each with its reason. Only
# these run once more after a failure (a loaded machine can make them lose a race that is the
# machine's); the report names every one that needed it "FLAKY", as a fault to mend.
retry=(
  app                      # the built app under Xvfb and a window manager
  app.hotkeys              # the built app on a private desktop: X server, window manager, tray host
  'app\..*_x11'            # the assembled app in-process on Xvfb, driven by real X input
  voice                    # ffmpeg recording and playing through a private PulseAudio
  home.voicecapture_views  # recording from a private PulseAudio
  stand_in                 # HTTP and websockets on the loopback
  'journeys\..*'           # the built app on a real X server, window manager and tray
)
retry_regex="^($(IFS='|'; echo "${retry[*]}"))\$"
run_ctest() {
  local jobs="$1"; shift
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"
}
# They wait on what they need (a window mapped, the focus arrived, the app's answer to the
# window manager's ping, the stored file), not on time, so two per core keeps the cores busy
# while each waits on its X server, window manager and app. Those below still lose bounded
# waits with two per core on a loaded machine (40,000 notes read and saved; 5 s waits on a
# popup's end): one per core until they are mended.
alone=(
  app.startwindow_x11
  app.focusreturn_x11
)
alone_regex="^($(IFS='|'; echo "${alone[*]}"))\$"
run_ctest "$((TUVO_JOBS * 2))" -R "$retry_regex" -E "$alone_regex" --repeat until-pass:2 "$@" 2>&1 | tee "$log" || status=1
run_ctest "$TUVO_JOBS" -R "$alone_regex" --repeat until-pass:2 "$@" 2>&1 | tee -a "$log" || status=1
# Programs that hold the app to a bound in wall-clock time, one per core (two per core on
# loaded cores, app.hardening's process ended 1.9 s after a paste, not within 1 s).
paced=(app.hardening)
paced_regex="^($(IFS='|'; echo "${paced[*]}"))\$"
run_ctest "$TUVO_JOBS" -R "$paced_regex" "$@" 2>&1 | tee -a "$log" || status=1
# The others spend much of their time waiting on sockets, timers and worker threads: two at a
# time per core too.
run_ctest "$((TUVO_JOBS * 2))" -E "$retry_regex|$paced_regex" "$@" 2>&1 | tee -a "$log" || status=1
# ctest counts test programs; this counts the cases in them and names the flaky ones.
"$here/test-report" "$build" --ctest-log "$log" || true
exit "$status"
