#!/usr/bin/env bash
# Configures with tests and benchmarks off (as packagers and fuzz builds do) and builds the
# application, so a test-only call outside its guard fails here. Build dir: ${CHECK_BUILD_DIR}.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
"$here/setup.sh"
source "$here/env.sh"
build="${CHECK_BUILD_DIR:-$root/build-notests}"
cmake --fresh -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DTUVO_BUILD_TESTS=OFF -DTUVO_BUILD_BENCH=OFF "$@"
cmake --build "$build" -j "$TUVO_JOBS" --target tuvo-notes
