#!/usr/bin/env bash
# Builds every libFuzzer target with clang (address and undefined-behaviour sanitizers) in
# ${FUZZ_BUILD_DIR:-build-fuzz} and runs each briefly on its corpus. Arguments name fuzz
# targets to build and run instead of all (e.g. note_file_read); FUZZ_SECONDS sets the run
# length of each (default 20).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/env.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUVO_FUZZ=ON -DTUVO_BUILD_TESTS=ON -DTUVO_BUILD_BENCH=OFF >/dev/null
declare -A corpus=()
names=()
while IFS='=' read -r name dir; do
  [[ -n "$name" ]] || continue
  names+=("$name")
  corpus[$name]="$dir"
done <"$build/fuzzers.txt"
if (($#)); then names=("$@"); fi
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzzer"); done
cmake --build "$build" -j "$TUVO_JOBS" --target "${targets[@]}"
# A corpus that a test makes (the noise remover's model fixtures) is missing from a clean
# build folder: those tests make it first.
for name in "${names[@]}"; do
  dir="${corpus[$name]:-}"
  if [[ -n "$dir" && ! -d "$dir" ]]; then
    ctest --test-dir "$build" -R '\.fixtures$' >/dev/null || true
    break
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Each run is one process on one core: as many run at once as the build uses cores.
declare -A running=()
failed=()
reap() {
  local pid="" status=0
  wait -n -p pid || status=$?
  local name="${running[$pid]}"
  unset "running[$pid]"
  if ((status)); then
    tail -n 60 "$work/$name.log"
    echo "fuzz smoke: $name failed; the input is under $build/${name}-*" >&2
    failed+=("$name")
  fi
}
for name in "${names[@]}"; do
  # libFuzzer adds what it finds to the first folder: a scratch copy keeps the tree clean.
  mkdir -p "$work/$name"
  if [[ -d "${corpus[$name]:-}" ]]; then
    cp -r "${corpus[$name]}/." "$work/$name/"
  elif [[ -n "${corpus[$name]:-}" ]]; then
    echo "fuzz smoke: $name has no corpus at ${corpus[$name]}; it starts from none"
  fi
  while ((${#running[@]} >= TUVO_JOBS)); do reap; done
  echo "fuzz smoke: $name for ${seconds}s"
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/${name}-" "$work/$name" 2>"$work/$name.log" &
  running[$!]="$name"
done
while ((${#running[@]})); do reap; done
if ((${#failed[@]})); then
  echo "fuzz smoke: ${#failed[@]} of ${#names[@]} targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz smoke: ${#names[@]} targets, no failure"
