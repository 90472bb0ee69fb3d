#!/usr/bin/env bash
# Configures with tests and benchmarks off (as packagers and fuzz builds do), so a test-only
# call outside its guard fails here; CHECK_BUILD=1 also builds the application.
# Build dir: ${CHECK_BUILD_DIR}.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
"$here/setup.sh"
source "$here/env.sh"
build="${CHECK_BUILD_DIR:-$root/build-notests}"
cmake --fresh -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DTUVO_BUILD_TESTS=OFF -DTUVO_BUILD_BENCH=OFF "$@"
if [[ "${CHECK_BUILD:-0}" == 1 ]]; then
  cmake --build "$build" -j "$TUVO_JOBS" --target tuvo-notes
fi
