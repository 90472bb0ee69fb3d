#!/usr/bin/env bash
# Builds the test programs of the given ctest labels with the address and undefined-behaviour
# sanitizers in ${SANITIZE_BUILD_DIR:-build-sanitize} and runs those tests there. Arguments:
# labels (default: markdown model). Only the programs those labels need are built.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/env.sh"
build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
labels=("$@")
if ((${#labels[@]} == 0)); then labels=(markdown model); fi
# Unoptimised with line tables only: the instrumented optimiser took six times as long to
# compile a unit, and the parsers' tests are short however slowly they run.
flags="-O0 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
  -DTUVO_SANITIZE=address,undefined -DTUVO_BUILD_BENCH=OFF >/dev/null
regex="$(IFS='|'; echo "^(${labels[*]})\$")"
# A test's program is the target named as the file its command runs (several tests share a
# folder's program). ctest shows no command for a program not built yet, so the commands are
# read from the test files CMake wrote. Only the programs' own names: the whole target list
# outgrew what one variable of the environment may hold.
known="$(ninja -C "$build" -t targets all | cut -d: -f1 | grep -E '^tuvo_[A-Za-z0-9_]+_tests$' || true)"
mapfile -t targets < <(ctest --test-dir "$build" -L "$regex" -LE fuzz --show-only=json-v1 | KNOWN="$known" BUILD="$build" python3 -c '
import json, os, pathlib, re, sys
known = set(os.environ["KNOWN"].split())
wanted = {t["name"] for t in json.load(sys.stdin)["tests"]}
programs = {}
for f in pathlib.Path(os.environ["BUILD"]).rglob("CTestTestfile.cmake"):
    for m in re.finditer(r"add_test\(\[=\[(.+?)\]=\] \"([^\"]+)\"", f.read_text()):
        programs[m.group(1)] = os.path.basename(m.group(2))
names = {programs[n] for n in wanted if n in programs} & known
if names:
    print("\n".join(sorted(names)))')
if ((${#targets[@]} == 0)); then
  echo "sanitize: no test program carries the labels ${labels[*]}" >&2
  exit 1
fi
cmake --build "$build" -j "$TUVO_JOBS" --target "${targets[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/testing/sanitize/lsan.supp:print_suppressions=0}"
ctest --test-dir "$build" -L "$regex" -LE fuzz --output-on-failure -j "$TUVO_JOBS" --timeout 900
