# Shared by the scripts that install Debian packages (sourced, not run).

# pf_missing_packages PKG...: the ones not installed, one a line.
pf_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# pf_add_deb_src: as root, a deb-src entry for the same archives as the binary packages, so
# that apt can fetch source packages (the next apt-get update reads it).
pf_add_deb_src() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >/etc/apt/sources.list.d/pinflow-src.sources
  elif [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/pinflow-src.list
  fi
}
