#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}. Extra arguments go to cmake.
# BUILD_TYPE=RelWithDebInfo (or Debug) gives a build with debug info.
# TUVO_BUILD_TARGETS names what to build: everything and the benchmarks unless told otherwise.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/env.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  "$@"
# Wall and CPU seconds of the build, for scripts/build-report.
TIMEFORMAT="%R s wall, %U s user, %S s system"
read -ra targets <<< "${TUVO_BUILD_TARGETS:-all benches}"
{ time cmake --build "$build" -j "$TUVO_JOBS" --target "${targets[@]}" 2>&3; } 3>&2 2>"$build/.last-build-time"
