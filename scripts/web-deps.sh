#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_ttf, FreeType, Box2D, SQLite) with
# emscripten from Debian's own source packages, once, into a cache outside the clone.
# The cache folder is keyed by the emscripten version and the exact source versions, so a
# new Debian upload or toolchain rebuilds it and an unchanged one is reused as it is.
# Prints the prefix (include/, lib/, lib/cmake/) on its last line.
set -euo pipefail
cache_root=${PINFLOW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pinflow-web}
sources=(libsdl2 libsdl2-ttf freetype box2d sqlite3)
jobs=${PINFLOW_WEB_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs} # emcc needs Debian's acorn

# sed reads all of it: `head` would close the pipe early and emcc (Python) dies of the broken
# pipe, which pipefail turns into a failed build now and then.
emver=$(emcc --version | sed -n '1s/.*) \([0-9.]*\).*/\1/p')
# The .dsc names carry the source versions apt would fetch now.
dscs=$(apt-get source --print-uris "${sources[@]}" 2>/dev/null | awk '/\.dsc /{print $2}' | sort)
if [ "$(echo "$dscs" | grep -c .)" -ne ${#sources[@]} ]; then
  echo "web-deps: apt cannot see the source packages ${sources[*]} (is there a deb-src entry?)" >&2
  exit 1
fi
key=$(printf 'emcc %s\n%s\nrecipe 1\n' "$emver" "$dscs" | sha256sum | cut -c1-16)
prefix=$cache_root/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Installed straight into the final folder (CMake package files keep their paths); the
# marker written last tells a finished build, and the lock keeps two builds apart.
mkdir -p "$cache_root"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix"
work=$(mktemp -d "$cache_root/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
staging=$prefix
mkdir -p "$work/src" "$staging"
echo "web-deps: building into $prefix (emcc $emver)" >&2
(cd "$work/src" && apt-get source --download-only "${sources[@]}" >/dev/null 2>&1 &&
  for d in *.dsc; do dpkg-source --no-check -x "$d" >/dev/null; done)
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

cm() { # cm NAME SRC [cmake args]: one CMake project, static, into the staging prefix
  local name=$1 src=$2; shift 2
  emcmake cmake -S "$src" -B "$work/b-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" -DCMAKE_PREFIX_PATH="$staging" \
    -DCMAKE_FIND_ROOT_PATH="$staging" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
  cmake --build "$work/b-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
  cmake --install "$work/b-$name" >>"$work/$name.log" 2>&1 ||
  { echo "web-deps: $name failed; its log:" >&2; tail -40 "$work/$name.log" >&2; exit 1; }
}

t0=$(date +%s)
# SDL without threads: the page runs on the browser's main thread, and threads would need
# cross-origin isolation headers from every server that hosts the game.
cm sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_STATIC_PIC=OFF &
cm box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF &
cm freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
# Debian's SQLite is the full source tree; its single-file form is generated on the host.
(
  s=$(srcdir sqlite3)
  mkdir -p "$work/b-sqlite" && cd "$work/b-sqlite"
  { "$s/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null &&
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -c sqlite3.c -o sqlite3.o &&
    emar rcs libsqlite3.a sqlite3.o && mkdir -p "$staging/include" "$staging/lib" &&
    cp sqlite3.h sqlite3ext.h "$staging/include/" && cp libsqlite3.a "$staging/lib/"; } \
    >"$work/sqlite.log" 2>&1 || { echo "web-deps: sqlite failed" >&2; tail -40 "$work/sqlite.log" >&2; exit 1; }
) &
for j in $(jobs -p); do wait "$j"; done
cm sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
echo "web-deps: built in $(( $(date +%s) - t0 )) s" >&2

printf '%s\n' "$dscs" >"$staging/SOURCES"
touch "$staging/.complete"
echo "$prefix"
