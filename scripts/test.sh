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
ctest --test-dir "$build" --output-on-failure -j "$TUVO_JOBS" --timeout 600 "$@" || status=$?
# ctest counts test programs; this counts the cases in them.
"$here/test-report" "$build" || true
exit "$status"
