#!/usr/bin/env bash
# Builds Box2D from Debian's own source package, once, into a cache outside the clone: a
# static library at -O3 (its own checks kept) whose step timers read no clock (nothing here
# reads the step's profile, and Debian's shared build reads the clock several times a step),
# and whose step does not walk every contact where it need not (scripts/box2d-contacts.patch).
# The solver and the headless runs spend most of their time in Box2D's step. CMake takes this
# build when it is there (cmake/box2d.cmake) and Debian's shared library otherwise.
# The cache folder is keyed by the compiler, the exact source version and the recipe, so a new
# Debian upload, compiler or recipe rebuilds it; offline, an earlier build of the same recipe
# is reused as it is. Each recipe's build is published under its own name (prefix-rN), the one
# CMake reads for the recipe of its tree, so trees of different recipes do not take turns.
# Prints the prefix (include/, lib/, lib/cmake/) on its last line; fails with a message when
# the source package cannot be fetched.
set -euo pipefail
cache_root=${PINFLOW_BOX2D_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pinflow-box2d}
recipe=8
cxx=${PINFLOW_BOX2D_CXX:-g++}
command -v "$cxx" >/dev/null || { echo "box2d: no $cxx" >&2; exit 1; }

dsc=$(apt-get source --print-uris box2d 2>/dev/null | awk '/\.dsc /{print $2}' | head -1)
if [ -z "$dsc" ]; then
  # Offline or no deb-src entry: the last build, when there is one, is still right to use.
  if [ -f "$cache_root/prefix-r$recipe" ] && [ -f "$(cat "$cache_root/prefix-r$recipe")/.complete" ]; then
    cat "$cache_root/prefix-r$recipe"
    exit 0
  fi
  echo "box2d: apt cannot see the box2d source package (is there a deb-src entry?)" >&2
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
key=$(printf '%s\n%s\nrecipe %s\n%s\n' "$("$cxx" --version | head -1)" "$dsc" "$recipe" \
  "$(sha256sum <"$here/box2d-contacts.patch")" | sha256sum | cut -c1-16)
prefix=$cache_root/$key
publish() { # the folder CMake reads, written whole
  printf '%s\n' "$prefix" >"$cache_root/prefix-r$recipe.tmp" && mv -f "$cache_root/prefix-r$recipe.tmp" "$cache_root/prefix-r$recipe"
  echo "$prefix"
}
[ -f "$prefix/.complete" ] && { publish; exit 0; }

mkdir -p "$cache_root"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.complete" ] && { publish; exit 0; }
rm -rf "$prefix"
work=$(mktemp -d "$cache_root/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "box2d: building $dsc into $prefix" >&2
(cd "$work" && apt-get source --download-only box2d >/dev/null 2>&1 &&
  dpkg-source --no-check -x ./*.dsc src >/dev/null) ||
  { echo "box2d: fetching the source package failed" >&2; exit 1; }
# The timers of the step's profile, reading no clock; the profile's fields stay zero.
cat >"$work/src/src/common/b2_timer.cpp" <<'EOF'
#include "box2d/b2_timer.h"

b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }
EOF
# Two walks over contacts that grew faster than the balls in a pile (about a third of a step
# of 2000 balls on board 1): when the broad phase reports an overlapping pair, Box2D walks one
# body's contact list to see whether the pair has a contact already (long for a ball in a
# pile and for a wall under one); the patch keeps every contact in a hash table by its
# fixture pair instead. And each step cleared the island mark of every contact, touching or
# not; the patch clears the marks of the contacts each island took, after that island.
# With many fast balls most contacts are of boxes that overlap without touching (a falling
# body's box reaches four steps ahead), and every walk over them misses the cache: the hash
# table keeps each pair's fixtures beside it (a probe reads no contact), a body that is not
# static keeps its touching contacts in the contact list's order, each with its serial (the
# island search walks only those; a search among them reads no contact), and
# counts its contacts with fixed bodies (b2Body::GetFixedContactCount, so the game's sweep
# skips a body that has none), the contact update walks the contacts from an array in the
# list's order, asking for those a few places ahead early, and a tree query pushes only the
# nodes that overlap its box.
# Every step the broad phase reports again every pair of each proxy that left its fat box (a
# fast ball's every step), most of them pairs that have their contact: the patch looks the
# whole batch up in the table first, fetching slots ahead, and hands on only the pairs that
# are new; and when many proxies moved (a crowd of falling balls), it finds their pairs
# through a grid of hashed cells over every proxy's fat box, built for the step, instead of
# a tree query each, and sorts the new pairs into the order the tree queries would have
# reported them in (the order in which contacts are made decides the results).
# Every decision is the one Box2D made before, so the results stay bit for bit the same.
patch -s -p1 -d "$work/src" <"$here/box2d-contacts.patch" ||
  { echo "box2d: scripts/box2d-contacts.patch does not apply" >&2; exit 1; }
# -O3 without NDEBUG: Box2D's own checks stay on, as in Debian's build.
CXX=$cxx cmake -S "$work/src" -B "$work/b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O3 \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF \
  -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF >"$work/log" 2>&1 &&
  cmake --build "$work/b" -j "${PINFLOW_BOX2D_JOBS:-$(nproc)}" >>"$work/log" 2>&1 &&
  cmake --install "$work/b" >>"$work/log" 2>&1 ||
  { echo "box2d: the build failed; its log:" >&2; tail -40 "$work/log" >&2; exit 1; }
printf '%s\n' "$dsc" >"$prefix/SOURCE"
touch "$prefix/.complete"
publish
