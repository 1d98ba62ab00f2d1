#!/bin/sh
# The Windows program through pipes under Wine writes what the Linux program writes, byte
# for byte once its line ends are made LF, and every line end it writes is LINE_END (crlf
# or lf); it exits with the same status, and reads replies ended by CR LF as the Linux
# one reads them ended by LF. A copy that cannot be printed is saved alike.
#   transcript_test.sh LINUX_PROGRAM WINDOWS_PROGRAM LINE_END
set -eu
linux=$1 windows=$2 line_end=$3
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The name, replies on and off the scale, Enter alone, a revisit of statement 2 and one
# given up, 100 answers in all, and the hard copy answer $1.
replies() {
    printf '%s\n' "Alex" 8 7 abc "" 10 99 2 3 99 0 5
    i=5
    while [ $i -le 100 ]; do
        case $((i % 5)) in 0) echo 10 ;; 1) echo 7 ;; 2) echo 5 ;; 3) echo 3 ;; 4) echo 0 ;; esac
        i=$((i + 1))
    done
    echo "$1"
}
replies n >"$work/whole"
replies y >"$work/copy"
head -n 40 "$work/whole" >"$work/early"
sed 's/$/\r/' "$work/whole" >"$work/whole-crlf"
: >"$work/empty"

# Runs one side's program in a folder of its own, the Linux one with no printer spooler
# on PATH: its stdout, stderr and status go to files in $work/SIDE/NAME.
run() {
    side=$1 name=$2 input=$3
    shift 3
    dir="$work/$side/$name"
    mkdir -p "$dir/cwd"
    status=0
    if [ "$side" = linux ]; then
        (cd "$dir/cwd" && env PATH="$work/none" "$linux" "$@" <"$input" >"$dir/out" 2>"$dir/err") ||
            status=$?
    else
        (cd "$dir/cwd" && wine "$windows" "$@" <"$input" >"$dir/out" 2>"$dir/err") || status=$?
    fi
    echo "$status" >"$dir/status"
}

# The Windows program's bytes with its line ends made LF, once each is checked to be
# LINE_END: as many CRs as LFs and, with each CR LF made LF, no CR left over (the Linux
# program writes none).
cr=$(printf '\r')
as_lf() {
    if [ "$line_end" = crlf ]; then
        crs=$(tr -cd '\r' <"$1" | wc -c) lfs=$(tr -cd '\n' <"$1" | wc -c)
        [ "$crs" -eq "$lfs" ] || fail "$1: $crs CRs for $lfs LFs"
        sed "s/$cr\$//" "$1"
    else
        ! grep -q "$cr" "$1" || fail "$1: a CR where line ends are LF"
        cat "$1"
    fi
}

# One case: the two programs given the same arguments and the inputs named; the Linux
# program must end with STATUS.
check() {
    name=$1 expected=$2 linux_input=$3 windows_input=$4
    shift 4
    run linux "$name" "$work/$linux_input" "$@"
    run windows "$name" "$work/$windows_input" "$@"
    l="$work/linux/$name" w="$work/windows/$name"
    [ "$(cat "$l/status")" = "$expected" ] || fail "$name: the Linux program's status is $(cat "$l/status")"
    [ "$(cat "$w/status")" = "$(cat "$l/status")" ] ||
        fail "$name: status $(cat "$w/status"), on Linux $(cat "$l/status")"
    for stream in out err; do
        as_lf "$w/$stream" >"$w/$stream.lf"
        if ! cmp -s "$w/$stream.lf" "$l/$stream"; then
            fail "$name: standard $stream differs from the Linux program's"
            diff "$l/$stream" "$w/$stream.lf" | head -n 20 >&2 || true
        fi
    done
    [ -s "$l/out" ] || [ -s "$l/err" ] || fail "$name: the Linux program wrote nothing"
    echo "$name: status $(cat "$l/status"), $(wc -c <"$w/out") bytes out, $(wc -c <"$w/err") bytes on stderr"
}

check whole-run 0 whole whole
check whole-run-crlf-replies 0 whole whole-crlf
check plain-option 0 whole whole --plain
check input-ended-early 1 early early
check no-input 1 empty empty
check version 0 empty empty --version
check help 0 empty empty --help
check unknown-argument 2 empty empty --colour

# Standard output a pipe whose reader has gone before the program starts: a reader that
# stops early is no error to report. The Linux program ends by SIGPIPE, the Windows one,
# which has no such signal, with status 4.
mkfifo "$work/fifo"
(exec 4<"$work/fifo") &
exec 3>"$work/fifo"
wait $!
for side in linux windows; do
    mkdir -p "$work/$side/gone-reader"
    if [ $side = linux ]; then
        status=0
        env PATH="$work/none" "$linux" <"$work/whole" >&3 2>"$work/$side/gone-reader/err" || status=$?
        expected=141
    else
        status=0
        wine "$windows" <"$work/whole" >&3 2>"$work/$side/gone-reader/err" || status=$?
        expected=4
    fi
    [ "$status" = $expected ] || fail "gone-reader: the $side program's status is $status, not $expected"
    [ ! -s "$work/$side/gone-reader/err" ] ||
        fail "gone-reader: the $side program said: $(cat "$work/$side/gone-reader/err")"
done
exec 3>&-
echo "gone-reader: no message, status 4 (141 on Linux)"

# Y with no printer: the page is saved in the working folder, the same page on both, and
# the line on stderr names the file (a path in each system's own form). Files of the names
# the copy would take in the next half minute are someone else's, left as they are: the
# copy takes a name of its own. The names are in local time, however Wine reads the zone.
mkdir -p "$work/windows/copy/cwd"
theirs="someone else's file"
now=$(date +%s)
i=0
while [ $i -le 30 ]; do
    for stamp in "$(date -d "@$((now + i))" +%Y%m%d-%H%M%S)" "$(date -u -d "@$((now + i))" +%Y%m%d-%H%M%S)"; do
        echo "$theirs" >"$work/windows/copy/cwd/talivornexa-report-$stamp.txt"
    done
    i=$((i + 1))
done
set -- "$work/windows/copy/cwd"/talivornexa-report-*.txt
made=$#
run linux copy "$work/copy"
run windows copy "$work/copy"
l="$work/linux/copy" w="$work/windows/copy"
[ "$(cat "$l/status")" = 0 ] && [ "$(cat "$w/status")" = 0 ] ||
    fail "copy: status $(cat "$w/status"), on Linux $(cat "$l/status")"
as_lf "$w/out" >"$w/out.lf"
cmp -s "$w/out.lf" "$l/out" || fail "copy: standard out differs from the Linux program's"
set -- "$l/cwd"/talivornexa-report-*.txt
linux_page=$1
kept=0
windows_page=
for file in "$w/cwd"/talivornexa-report-*.txt; do
    if [ "$(cat "$file")" = "$theirs" ]; then
        kept=$((kept + 1))
    else
        windows_page=$file
    fi
done
[ $kept -eq $made ] || fail "copy: $((made - kept)) of the files already there were written over"
if [ -f "$linux_page" ] && [ -f "$windows_page" ]; then
    as_lf "$windows_page" >"$w/page.lf"
    cmp -s "$w/page.lf" "$linux_page" || fail "copy: the saved pages differ"
    grep -q "$(basename "$windows_page")" "$w/err" || fail "copy: stderr does not name the file"
    echo "copy: saved as $(basename "$windows_page"), $(wc -c <"$windows_page") bytes"
else
    fail "copy: saved pages: '$linux_page' on Linux, '$windows_page' on Windows"
fi
exit $failed
