#!/usr/bin/env bash
# Fetches Debian's current kernel (the package linux-image-amd64 depends on) and unpacks it
# into DIR, for the Linux console test; the host's own /boot is never touched. Does nothing
# when DIR already holds that version.
# Usage: scripts/linux_kernel.sh DIR
set -euo pipefail
dir=$1

kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ { print $2; exit }'
}

package=$(kernel_package)
if [[ -z "$package" && $(id -u) -eq 0 ]]; then
  apt-get update -qq
  package=$(kernel_package)
fi
[[ -n "$package" ]] || { echo "linux_kernel.sh: apt knows no linux-image-amd64" >&2; exit 1; }
version=${package#linux-image-}
[[ -f "$dir/boot/vmlinuz-$version" ]] && exit 0

rm -rf "$dir"
mkdir -p "$dir/deb"
# apt's download user may not write to the build folder; the warning about it is noise.
(cd "$dir/deb" && apt-get download -q "$package" 2>&1 | grep -v 'unsandboxed as root' || true)
deb=$(find "$dir/deb" -name "${package}_*.deb" | head -n 1)
[[ -n "$deb" ]] || { echo "linux_kernel.sh: apt-get download $package failed" >&2; exit 1; }
dpkg-deb -x "$deb" "$dir"
rm -rf "$dir/deb"
[[ -f "$dir/boot/vmlinuz-$version" ]]
