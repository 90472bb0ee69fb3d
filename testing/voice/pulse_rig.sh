#!/bin/sh
# A private PulseAudio daemon for the voice tests, runnable as root without a session bus.
#   pulse_rig.sh start DIR   null sink "testsink"; socket DIR/run/native; pid in DIR/pa.pid
#   pulse_rig.sh serve DIR   the same daemon in the foreground, as the caller's own child
#   pulse_rig.sh mic DIR     adds the pipe source "testmic" fed by the FIFO DIR/mic.fifo
#                            and makes it the default source
#   pulse_rig.sh stop DIR
set -eu
cmd=$1
dir=$2
export XDG_RUNTIME_DIR="$dir/run" HOME="$dir"
export PULSE_SERVER="unix:$dir/run/native"
daemon() {
  mkdir -p "$dir/run"
  chmod 700 "$dir/run"
  exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
    -L "module-null-sink sink_name=testsink rate=48000" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/run/native" \
    --log-target=file:"$dir/pa.log" </dev/null >/dev/null 2>&1
}
case "$cmd" in
serve)
  daemon
  ;;
start)
  (daemon) &
  echo $! >"$dir/pa.pid"
  i=0
  until pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then
      echo "pulseaudio did not come up" >&2
      exit 1
    fi
    sleep 0.1
  done
  ;;
mic)
  rm -f "$dir/mic.fifo"
  pactl load-module module-pipe-source source_name=testmic file="$dir/mic.fifo" \
    format=s16le rate=16000 channels=1 >/dev/null
  pactl set-default-source testmic
  ;;
stop)
  if [ -f "$dir/pa.pid" ]; then
    kill "$(cat "$dir/pa.pid")" 2>/dev/null || true
    rm -f "$dir/pa.pid"
  fi
  ;;
*)
  echo "usage: $0 start|serve|mic|stop DIR" >&2
  exit 2
  ;;
esac
