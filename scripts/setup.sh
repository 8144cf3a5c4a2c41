#!/usr/bin/env bash
# Installs the Debian packages that the build, the game and the tests need, when missing,
# then builds the optimised Box2D from Debian's source package once (scripts/box2d.sh).
# As root it runs apt-get; otherwise it prints the exact command and stops.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config lld
  libbox2d-dev libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsqlite3-dev
  nlohmann-json3-dev libcli11-dev fonts-dejavu-core fonts-comfortaa
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdg-utils xdotool
  clang libclang-rt-14-dev llvm-14
  valgrind linux-perf dpkg-dev patch
  gnuplot-nox imagemagick
)
. "$(dirname "$0")/lib/packages.sh"
mapfile -t missing < <(pf_missing_packages "${packages[@]}")
# Box2D's source comes through apt, which needs a deb-src entry for the same archives.
need_src=0
apt-get source --print-uris box2d >/dev/null 2>&1 || need_src=1
if [ ${#missing[@]} -gt 0 ] || [ $need_src -eq 1 ]; then
  cmd="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if [ ${#missing[@]} -gt 0 ]; then
      echo "Missing packages. Run as root:" >&2
      echo "  apt-get update && $cmd" >&2
      exit 1
    fi
  else
    [ $need_src -eq 0 ] || pf_add_deb_src
    export DEBIAN_FRONTEND=noninteractive
    # Offline, an update fails; what is installed and cached may still be enough.
    apt-get update -qq || echo "setup: apt-get update failed" >&2
    [ ${#missing[@]} -eq 0 ] || $cmd
  fi
fi
# Without it the build links Debian's shared Box2D: slower, the same results.
"$(dirname "$0")/box2d.sh" >/dev/null ||
  echo "setup: the optimised Box2D was not built; the build uses Debian's library" >&2
