#!/usr/bin/env bash
# Makes the README pictures again from a real run: the program runs in an 80x25 tmux
# pane, the bytes it sends are recorded and replayed through a terminal emulator
# (libvterm, checked against the text tmux shows), and ansilove draws each screen in
# the PC's own font and palette. tmux's own capture is not used for the colours because
# it leaves out the background of cells that were erased rather than written.
# Usage: scripts/screenshots.sh [PROGRAM]   (default build/talivornexa)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh docs

program=$(realpath "${1:-build/talivornexa}")
docs=$PWD/docs
name=Robin
title_colour=6 # ANSI cyan: the picture catches the flashing title in that colour
work=$(mktemp -d)
socket=$work/tmux # a server of its own, whose socket goes away with the folder
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

g++ -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -Isrc -Itests -o "$work/screen_picture" \
    scripts/screen_picture.cpp tests/support/vterm_terminal.cpp src/console/cp437.cpp \
    $(pkg-config --cflags --libs vterm)
replay() { "$work/screen_picture" "$1" "$work/recording" "${@:2}"; }

# Waits until the replayed screen agrees with tmux's and shows the text (and, given a
# row and column, that cell in the given colours), for up to ten seconds.
wait_for() {
    local text=$1 cell=${2:-} colours=${3:-}
    for _ in $(seq 500); do
        tmux -S "$socket" capture-pane -p -t shots >"$work/pane"
        replay text >"$work/replayed"
        if cmp -s "$work/pane" "$work/replayed" && grep -q -F -- "$text" "$work/pane" &&
            { [[ -z $cell ]] || [[ $(replay colour $cell) == "$colours" ]]; }; then
            return
        fi
        sleep 0.02
    done
    echo "screenshots: the screen never showed '$text' $colours; tmux shows:" >&2
    cat "$work/pane" >&2
    exit 1
}
# Waits until nothing more arrives for a fifth of a second.
settle() {
    local size=-1
    until [[ $(stat -c %s "$work/recording") == "$size" ]]; do
        size=$(stat -c %s "$work/recording")
        sleep 0.2
    done
}
picture() {
    replay ans "$work/$1.ans"
    ansilove -q -i -b 9 -o "$docs/$1.png" "$work/$1.ans"
    echo "made docs/$1.png"
}
type_line() {
    tmux -S "$socket" send-keys -t shots -l -- "$1"
    tmux -S "$socket" send-keys -t shots Enter
}

# A spread of answers, so that the scores differ from one category to the next.
scale=(10 7 5 3 0)
replies=()
for ((i = 1; i <= 100; i++)); do replies+=("${scale[(i * i + i / 7) % 5]}"); done

mkdir -p "$docs"
# The program waits for a first Enter, so that the recording misses none of its bytes.
tmux -S "$socket" -f /dev/null new-session -d -s shots -x 80 -y 25 \
    "stty -echo; read -r _; exec env -u NO_COLOR '$program'"
tmux -S "$socket" set-option -t shots remain-on-exit on
: >"$work/recording"
tmux -S "$socket" pipe-pane -O -t shots "cat >>'$work/recording'"
tmux -S "$socket" send-keys -t shots Enter

wait_for TALIVORNEXA "10 36" "$title_colour 0"
picture title

wait_for "Hello, what is your name"
type_line "$name"
wait_for "Repeat Previous Question= 99"
for reply in "${replies[@]:0:4}"; do type_line "$reply"; done
settle
wait_for "Repeat Previous Question= 99"
picture questions

for reply in "${replies[@]:4}"; do type_line "$reply"; done
wait_for "Would you like a hard copy"
settle
wait_for "Would you like a hard copy"
picture results

# The run ends on the closing screen; tmux keeps the dead pane to look at.
type_line n
# tmux may see the pane's end before it has the exit status.
for _ in $(seq 250); do
    status=$(tmux -S "$socket" display-message -p -t shots '#{pane_dead}:#{pane_dead_status}')
    [[ $status == 1:?* ]] && break
    sleep 0.02
done
[[ $status == 1:0 ]] || { echo "screenshots: the run did not end with status 0 ($status)" >&2; exit 1; }
tmux -S "$socket" capture-pane -p -t shots | grep -q -F "Thank you for using TALIVORNEXA!!!!" ||
    { echo "screenshots: the run did not end on the closing screen" >&2; exit 1; }
