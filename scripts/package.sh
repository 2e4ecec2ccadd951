#!/usr/bin/env bash
# Builds the Debian package build/release/package/plimbo_VERSION_ARCH.deb and
# checks it: lintian must report no error, the package's dependencies must
# resolve with apt, and the packaged program, unpacked into a scratch folder,
# must print its version and draw the packaged default character from an
# empty folder. With a reachable Docker daemon it also installs the package
# into a clean debian:12 container and runs it there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

# The packaging tools are needed here only.
missing=()
for package in lintian dpkg-dev file; do
  [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)" == "install ok installed" ]] ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  as_root=()
  [[ "$(id -u)" != 0 ]] && as_root=(sudo)
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

PLIMBO_TARGETS=installables "$root/scripts/build.sh" release
build="$root/build/release"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB > "$build/package.log" 2>&1) || { cat "$build/package.log"; exit 1; }
deb="$(ls "$build"/package/plimbo_*.deb)"
echo "Built $deb"

lintian --fail-on error --suppress-tags hardening-no-fortify-functions,hardening-no-bindnow "$deb"

# The dependencies resolve (apt only simulates here: nothing is installed).
apt-get install --simulate -q "$deb" > "$build/package-apt.log" 2>&1 ||
  { cat "$build/package-apt.log"; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
mkdir "$scratch/empty" "$scratch/home"
(
  cd "$scratch/empty"
  export HOME="$scratch/home" XDG_DATA_DIRS="$scratch/root/usr/share" QT_LOGGING_RULES='*=false'
  unset XDG_DATA_HOME
  "$scratch/root/usr/bin/plimbo" --version
  "$scratch/root/usr/bin/plimbo" --snapshot out.png
  [[ -s out.png ]]
)
echo "The packaged plimbo drew the packaged default character from an empty folder."

if command -v docker > /dev/null && docker info > /dev/null 2>&1; then
  docker run --rm -v "$build/package:/package:ro" debian:12 sh -ec '
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q /package/plimbo_*.deb
    cd /tmp && plimbo --version && plimbo --snapshot out.png && test -s out.png'
  echo "Installed and ran in a clean debian:12 container."
fi
