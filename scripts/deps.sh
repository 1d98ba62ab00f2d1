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
      # The whole terminfo database, which the terminal sweep draws a run on.
      packages+=(ncurses-term)
      packages+=(nodejs screen kitty-terminfo $(command -v npm >/dev/null || echo npm))
      # An 8-bit terminal: luit, and locales made from the locales package: Latin-1, and
      # sets where 0x80-0x9F are letters (CP1252, code page 437) or bytes of letters
      # (GB18030), and one iconv cannot convert (NEXTSTEP). This release's x11-utils
      # carries luit; the separate luit package breaks x11-utils, which Chromium needs.
      packages+=(x11-utils locales)
      test_locales=(en_US.ISO-8859-1 en_US.CP1252 en_US.IBM437 en_US.NEXTSTEP zh_CN.GB18030) ;;
    # The Linux console test: the kernel comes from apt-get download, not from here.
    console) packages+=(qemu-system-x86 busybox-static cpio file) ;;
    # The builds of scripts/ci_matrix.sh beyond the default one.
    matrix) packages+=(cmake make g++ clang libc++-dev libc++abi-dev dpkg-dev devscripts
      pkg-config libncurses-dev libgtest-dev libvterm-dev) ;;
    fuzz) packages+=(cmake make clang libclang-rt-14-dev pkg-config libvterm-dev libncurses-dev) ;;
    format) packages+=(clang-format git) ;;
    bench) packages+=(cmake make g++ pkg-config libncurses-dev) ;;
    # The Windows program cross-built, and its tests under Wine beside a Linux build.
    windows) packages+=(cmake make g++-mingw-w64-x86-64-posix googletest wine wine64 zip unzip
      g++ pkg-config libncurses-dev libgtest-dev libvterm-dev tmux) ;;
    # The web page built with Emscripten, its font from GNU Unifont's .hex glyphs, and the
    # browsers and PDF reader its tests drive; the screen reader that reads it, on a display
    # of its own, speaking to a voice that goes nowhere.
    web) packages+=(cmake make emscripten nodejs unifont python3 firefox-esr chromium
      poppler-utils $(command -v npm >/dev/null || echo npm)
      orca at-spi2-core speech-dispatcher xvfb dbus-daemon) ;;
    docs) packages+=(g++ pkg-config libvterm-dev tmux ansilove) ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -gt 0 ]]; then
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
fi

# Each locale as `locale -a` lists it: lower case, the charset without its dashes.
for made in ${test_locales[@]+"${test_locales[@]}"}; do
  language=${made%%.*}
  charset=${made#*.}
  listed="$language.$(tr -d '-' <<<"$charset" | tr '[:upper:]' '[:lower:]')"
  locale -a 2>/dev/null | grep -qx "$listed" && continue
  if [[ $(id -u) -eq 0 ]]; then
    echo "Making the locale $made"
    localedef -i "$language" -f "$charset" "$made"
  else
    echo "The tests in the $made locale are skipped without it; make it with:" >&2
    echo "  sudo localedef -i $language -f $charset $made" >&2
  fi
done
