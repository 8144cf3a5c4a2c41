#!/usr/bin/env bash
# The game in a browser: installs what is missing (Debian's emscripten, chromium, build tools
# and the libraries' source packages), builds the libraries once into a cache outside the clone
# (scripts/web-deps.sh), builds the game with its content into build-web/, and serves it on
# 127.0.0.1 with the address printed.
#   scripts/web.sh          build and serve (PINFLOW_WEB_PORT, default 8080)
#   scripts/web.sh build    build only
#   scripts/web.sh test     build, then the browser test (tests/web/)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-serve}
case $what in serve|build|test) ;; *) echo "usage: scripts/web.sh [serve|build|test]" >&2; exit 2 ;; esac

packages=(emscripten chromium cmake ninja-build make gcc tcl dpkg-dev
          nlohmann-json3-dev libcli11-dev fonts-dejavu-core fonts-comfortaa)
. scripts/lib/packages.sh
mapfile -t missing < <(pf_missing_packages "${packages[@]}")
# Node may come from elsewhere than Debian (with its own npm); Debian's only when there is none.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
# The libraries come from Debian's source packages, which need a deb-src entry.
need_src=0
apt-get source --print-uris libsdl2 >/dev/null 2>&1 || need_src=1
if [ ${#missing[@]} -gt 0 ] || [ $need_src -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    [ $need_src -eq 1 ] && missing+=("(a deb-src entry for apt)")
    echo "web: missing: ${missing[*]}; run this as root once" >&2
    exit 1
  fi
  [ $need_src -eq 0 ] || pf_add_deb_src
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc needs Debian's acorn

prefix=$(scripts/web-deps.sh | tail -1)

# Header-only libraries from the host's packages.
mkdir -p build-web/obj/headers
ln -sfn /usr/include/nlohmann build-web/obj/headers/nlohmann
ln -sfn /usr/include/CLI build-web/obj/headers/CLI
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
emcmake cmake -S . -B build-web/obj -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINFLOW_WERROR=$werror \
  -DPINFLOW_WEB_PREFIX="$prefix" -DPINFLOW_WEB_HEADERS="$PWD/build-web/obj/headers" \
  -DPINFLOW_WEB_OUT="$PWD/build-web" >/dev/null
cmake --build build-web/obj -j "${PINFLOW_WEB_JOBS:-$(nproc)}"

total=0
for f in build-web/index.html build-web/index.js build-web/index.wasm build-web/index.data; do
  total=$((total + $(gzip -9c "$f" | wc -c)))
done
echo "web: build-web/ is $(du -cb build-web/index.* | tail -1 | cut -f1) bytes, $total gzipped"

case $what in
  build) ;;
  serve) exec node web/serve.mjs build-web "${PINFLOW_WEB_PORT:-8080}" ;;
  test)
    (cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund >/dev/null; })
    node tests/web/browser_test.mjs build-web ;;
esac
