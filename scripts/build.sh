#!/usr/bin/env bash
# build.sh NAME [cmake options...]: configures and builds build/NAME.
# PLIMBO_TARGETS, a space-separated list, limits the build to those targets.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="$1"
shift
jobs="${PLIMBO_JOBS:-$(nproc)}"
mkdir -p "$root/build"
cmake -S "$root" -B "$root/build/$name" -G Ninja "$@" > "$root/build/$name.configure.log" 2>&1 ||
  { cat "$root/build/$name.configure.log"; exit 1; }
targets=()
for target in ${PLIMBO_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$root/build/$name" -j "$jobs" "${targets[@]}"
