#!/bin/sh
# The manual page lints clean, documents exactly the options the program accepts and
# names the keys --help names.
set -eu
manual=$1 program=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

mandoc -Tlint -W warning "$manual" || fail "mandoc reports the messages above"
warnings=$(groff -t -ww -z -man "$manual" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"

# The options as the manual lists them: the .B lines between OPTIONS and the next section.
documented=$(sed -n '/^\.SH OPTIONS/,/^\.SH /s/^\.B \(\\-\\-[a-z-]*\)$/\1/p' "$manual" | sed 's/\\-/-/g')
[ -n "$documented" ] || fail "no options found in the manual's OPTIONS section"
# --plain starts a run: a whole scripted one must end normally and reach the closing screen.
answers() { echo Alex; i=0; while [ $i -lt 100 ]; do echo 5; i=$((i + 1)); done; echo n; }
for option in $documented; do
    case $option in
    --plain)
        out=$(answers | "$program" "$option") || fail "a run with $option did not end with status 0"
        case $out in *"Thank you for using TALIVORNEXA"*) ;; *) fail "a run with $option did not finish" ;; esac ;;
    *) "$program" "$option" </dev/null >/dev/null || fail "the program refuses the documented option $option" ;;
    esac
done

offered=$("$program" --help </dev/null | grep -o -e '--[a-z][a-z-]*' | sort -u)
for option in $offered; do
    echo "$documented" | grep -qx -e "$option" || fail "--help offers $option, the manual does not"
done
# Every key --help names is in the manual too.
for key in $("$program" --help </dev/null | grep -oE 'Ctrl-[A-Z]|\<F[0-9]+\>' | sort -u); do
    grep -q "$key" "$manual" || fail "--help names $key, the manual does not"
done
# The exit statuses --help names are the ones the manual's EXIT STATUS section explains.
explained=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /s/^\.B \([0-9][0-9]*\)$/\1/p' "$manual" | sort -n)
named=$("$program" --help </dev/null | sed -n '/^Exit status:/,$p' |
    grep -o -E '(^|[ ,])[0-9]+ [A-Za-z]' | grep -o -E '[0-9]+' | sort -n -u)
[ -n "$named" ] || fail "no exit statuses found in --help"
[ "$(echo $explained)" = "$(echo $named)" ] ||
    fail "exit statuses: --help names $(echo $named), the manual explains $(echo $explained)"
echo "manual: $(echo $documented) documented and accepted; exit statuses $(echo $named)"
