#!/usr/bin/env bash
# Runs the journeys alone (ctest label "journeys": the built app on a private X server, driven
# by XTEST input) and keeps every checkpoint's screenshot.
#
#   scripts/journeys.sh [shots-dir] [ctest arguments…]   (BUILD_DIR picks the build; default build/)
#
# Screenshots go to shots-dir/<journey>/ (default: a new folder under /tmp, printed at the end).
# TUVO_JOURNEYS_STRICT=1 fails the steps listed in testing/journeys/known_faults.txt too.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/env.sh"
build="${BUILD_DIR:-$root/build}"
shots="${1:-}"
[ $# -gt 0 ] && shift
[ -n "$shots" ] || shots="$(mktemp -d /tmp/journeys.XXXXXX)"
mkdir -p "$shots"
shots="$(cd "$shots" && pwd)"
cmake --build "$build" -j "$TUVO_JOBS" --target tuvo_journeys_tests
status=0
TUVO_JOURNEYS_SHOTS="$shots" ctest --test-dir "$build" -L journeys --output-on-failure -j "${TUVO_JOURNEY_JOBS:-2}" \
  --timeout 300 "$@" || status=$?
echo "journey screenshots in $shots"
exit "$status"
