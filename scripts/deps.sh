#!/usr/bin/env bash
# Makes sure the Debian packages a make target needs are present: installs the
# missing ones when run as root, otherwise prints the one command to run.
set -euo pipefail

# One or more groups; all their missing packages are installed in one go.
packages=()
for group in "${@:-test}"; do
  case "$group" in
    build) packages+=(cmake make g++ pkg-config libncurses-dev) ;;
    test) packages+=(cmake make g++ pkg-config libgtest-dev libvterm-dev tmux cups cups-client
      cups-bsd mandoc groff-base man-db dpkg-dev file)
      packages+=(libncurses-dev lintian)
      packages+=(nodejs screen kitty-terminfo $(command -v npm >/dev/null || echo npm)) ;;
    # The Linux console test: the kernel comes from apt-get download, not from here.
    console) packages+=(qemu-system-x86 busybox-static cpio file) ;;
    # The builds of scripts/ci_matrix.sh beyond the default one.
    matrix) packages+=(cmake make g++ clang libc++-dev libc++abi-dev dpkg-dev devscripts) ;;
    fuzz) packages+=(cmake make clang libclang-rt-14-dev pkg-config libvterm-dev libncurses-dev) ;;
    format) packages+=(clang-format git) ;;
    bench) packages+=(cmake make g++ pkg-config libncurses-dev) ;;
    # The Windows program cross-built, and its tests under Wine beside a Linux build.
    windows) packages+=(cmake make g++-mingw-w64-x86-64-posix googletest wine wine64 zip unzip
      g++ pkg-config libncurses-dev libgtest-dev libvterm-dev tmux) ;;
    docs) packages+=(g++ pkg-config libvterm-dev tmux ansilove) ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
