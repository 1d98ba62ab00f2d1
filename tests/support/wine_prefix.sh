#!/bin/sh
# Makes a new Wine prefix, or ends the Wine server of one: the tests that run Windows
# programs share one prefix per test run, since making one takes about ten seconds.
#   wine_prefix.sh create PREFIX | wine_prefix.sh stop PREFIX
set -eu
action=$1 prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
# A console program needs no display; without one Wine opens no window either.
unset DISPLAY WAYLAND_DISPLAY
case "$action" in
    create)
        wineserver -k 2>/dev/null || true
        rm -rf "$prefix"
        mkdir -p "$(dirname "$prefix")"
        wineboot --init
        # Done once the server has finished setting it up and has gone.
        wineserver -w
        [ -f "$prefix/system.reg" ] || { echo "no prefix made in $prefix" >&2; exit 1; }
        echo "Wine prefix made: $prefix ($(wine --version))"
        ;;
    stop) wineserver -k 2>/dev/null || true ;;
    *) echo "wine_prefix.sh: unknown action '$action'" >&2; exit 2 ;;
esac
