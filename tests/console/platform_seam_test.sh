#!/bin/sh
# The platform seam holds in the source tree $1 (src/): no shared file includes a system's
# own header or a platform folder's, or calls the system itself, and no platform folder
# includes another's. First, that the check finds each such fault planted in a tree of its
# own, and passes what is allowed.
set -eu

PLATFORMS='posix|windows|web'
SYSTEM_HEADERS='unistd\.h|io\.h|windows\.h|emscripten(\.h|/)|termios\.h|sys/|signal\.h|poll\.h'
SYSTEM_HEADERS="$SYSTEM_HEADERS|fcntl\.h|langinfo\.h|iconv\.h|spawn\.h|dirent\.h|pwd\.h"
SYSTEM_HEADERS="$SYSTEM_HEADERS|pthread\.h|term\.h|curses\.h|ncurses\.h"
INCLUDE='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
SYSTEM_CALLS='(^|[^[:alnum:]_])_?(isatty|ttyname|fileno|localtime_r|localtime_s)[[:space:]]*\('

# Each source file under $1 whose path matches the pattern $2 (grep -E), or with $3 "-v"
# each that does not.
sources() {
    find "$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | grep -E ${3:-} "$2" || true
}

# Prints each line of the files on standard input that matches the pattern $1 (grep -iE),
# as file:line: text, leaving out comment lines.
offending() {
    while read -r file; do
        grep -inE "$1" "$file" | grep -vE '^[0-9]+:[[:space:]]*//' | sed "s|^|$file:|" || true
    done
}

# Prints every fault in the tree $1; fails when there is one.
check() {
    faults=$(
        sources "$1" "^$1/console/($PLATFORMS)/" -v |
            offending "$INCLUDE(<($SYSTEM_HEADERS)|\"console/($PLATFORMS)/)|$SYSTEM_CALLS"
        for platform in posix windows web; do
            others=$(echo "$PLATFORMS" | tr '|' '\n' | grep -vx "$platform" | paste -sd'|')
            sources "$1" "^$1/console/$platform/" | offending "$INCLUDE\"console/($others)/"
        done
    )
    [ -z "$faults" ] && return 0
    echo "$faults"
    return 1
}

src=$1
planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT

# Each row: whether the check must name the file, its path, and the line planted in it.
cases='fault|console/shared.cpp|#include <unistd.h>
fault|console/shared.h|#  include <sys/ioctl.h>
fault|console/wide.cpp|#include <Windows.h>
fault|content/signals.cpp|#include <signal.h>
fault|run/page.cpp|#include <emscripten/emscripten.h>
fault|run/main.cpp|#include "console/posix/terminal/session.h"
fault|console/clock.cpp|    localtime_r(&when, &local);
fault|console/status.cpp|    if (isatty(fd)) return;
fault|console/posix/borrowed.cpp|#include "console/windows/wide_text.h"
fault|console/web/borrowed.cpp|#include "console/posix/fd_io.h"
fine|console/posix/own.cpp|#include <unistd.h>
fine|console/web/own.cpp|#include "console/web/page.h"
fine|console/contract.cpp|#include "console/platform.h"
fine|console/names.cpp|#include "console/signal_names.h"
fine|console/standard.cpp|#include <csignal>
fine|console/asks.cpp|bool shown = is_terminal(fd);
fine|console/comment.cpp|    // asks is_terminal(), not isatty(), of the platform'

echo "$cases" | while IFS='|' read -r _ path line; do
    mkdir -p "$planted/$(dirname "$path")"
    printf '%s\n' "$line" >"$planted/$path"
done
found=$(check "$planted" || true)
status=0
echo "$cases" | {
    while IFS='|' read -r want path _; do
        named=fine
        case "$found" in *"$planted/$path:"*) named=fault ;; esac
        if [ "$named" != "$want" ]; then
            echo "planted $path: the check found it $named, not $want"
            status=1
        fi
    done
    exit $status
}

check "$src"
