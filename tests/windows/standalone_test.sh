#!/bin/sh
# The .exe stands alone: every DLL it imports is one Windows 10 ships (no C++, GCC or
# thread runtime beside it), and its header carries no build time.
#   standalone_test.sh PROGRAM.exe
set -eu
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
headers=$(TZ=UTC0 x86_64-w64-mingw32-objdump -p "$program") || fail "objdump cannot read $program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
[ -n "$dlls" ] || fail "no imported DLL found"
for dll in $dlls; do
    case "$dll" in
        kernel32.dll | user32.dll | advapi32.dll | winspool.drv | msvcrt.dll | ucrtbase.dll | \
            api-ms-win-crt-*.dll | api-ms-win-core-*.dll) ;;
        *) fail "imports $dll, which Windows does not ship" ;;
    esac
done
stamp=$(echo "$headers" | sed -n 's/^Time\/Date[[:space:]]*//p')
[ "$stamp" = "Thu Jan  1 00:00:00 1970" ] || fail "the header is dated $stamp"
echo "imports only" $dlls
