#!/usr/bin/env bash
# Sets everything up (missing Debian packages, build) and runs Plimbo with the
# default character. Without a display it renders a snapshot PNG instead.
# Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
PLIMBO_TARGETS=plimbo "$root/scripts/build.sh" release
plimbo="$root/build/release/src/main/plimbo"

cd "$root/assets/default"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$plimbo" "$@"
fi
snapshot="$root/build/plimbo-snapshot.png"
"$plimbo" --snapshot "$snapshot" "$@"
echo "No display found, so Plimbo rendered the default character into $snapshot instead of opening a window."
