#!/usr/bin/env bash
# Sets up, builds and starts the application. Arguments go to tuvo-notes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
"$here/setup.sh"
"$here/build.sh" -DTUVO_BUILD_TESTS=OFF -DTUVO_BUILD_BENCH=OFF
build="${BUILD_DIR:-$root/build}"
exec "$build/bin/tuvo-notes" "$@"
