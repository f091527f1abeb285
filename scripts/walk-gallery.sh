#!/usr/bin/env bash
# Runs the walk over the gallery's pages (tests/Gallery/GalleryWalkTest) as the gallery draws
# them (scripts/gallery.sh): the pages of the run without a discovery service in a private network
# namespace with loopback only, or with --with-discovery those of the run inside the mDNS sandbox;
# both with a private keyring. Needs root for the namespaces; as a normal user it exits with 77,
# a skipped test.
#
# Usage: scripts/walk-gallery.sh [--with-discovery] TEST [ARGS...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "walk-gallery.sh: skipped: needs root for its network namespaces (CI runs as root)"
  exit 77
fi
if [ "${1:-}" = "--with-discovery" ]; then
  shift
  exec env QUORVEL_GALLERY_PASS=discovery "$root/scripts/sandbox-mdns.sh" \
    "$root/scripts/sandbox-dbus.sh" "$@"
fi
exec unshare --net --mount --fork --propagation private "$root/scripts/gallery.sh" \
  --inside-private-network "$root/scripts/sandbox-dbus.sh" "$@"
