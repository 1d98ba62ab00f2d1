#!/usr/bin/env bash
# Runs a command with the Orca screen reader reading the desktop: an X server of its own
# (Xvfb), a D-Bus session with the accessibility bus, speech-dispatcher's dummy output,
# and Orca's debug log (what it speaks among it) written to LOG.
# Usage: orca.sh LOG COMMAND...
set -euo pipefail
log=$1
shift
home=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/config/speech-dispatcher" "$home/run"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
# The voice goes nowhere; Orca logs what it sends.
printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' \
  >"$home/config/speech-dispatcher/speechd.conf"

# The first free display, as the X server reports it.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 display <&3 || { echo "orca.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

# Orca announces itself once it reads the desktop; the command starts after that.
dbus-run-session -- bash -c '
  log=$1
  shift
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  orca --replace --debug-file="$log" >/dev/null 2>&1 &
  orca=$!
  for _ in $(seq 100); do
    grep -q "SPEECH OUTPUT: .Screen reader on" "$log" 2>/dev/null && break
    sleep 0.1
  done
  status=0
  GNOME_ACCESSIBILITY=1 "$@" 2>&4 || status=$?
  kill $orca 2>/dev/null
  exit $status
' bash "$log" "$@" 4>&2 2>"$home/dbus.log"
