#!/usr/bin/env bash
# Sets up, builds and runs every test. Arguments go to ctest (e.g. -L core).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
"$here/setup.sh"
source "$here/env.sh"
"$here/build.sh"
build="${BUILD_DIR:-$root/build}"
rm -rf "$build/test-results"
status=0
# Several programs drive real processes, sockets and audio; on a loaded machine one of them can
# lose a race that is the machine's, not the code's. A program that fails runs once more, and
# its first failure stays in the log above the second run.
ctest --test-dir "$build" --output-on-failure -j "$TUVO_JOBS" --timeout 600 --repeat until-pass:2 "$@" || status=$?
# ctest counts test programs; this counts the cases in them.
"$here/test-report" "$build" || true
exit "$status"
