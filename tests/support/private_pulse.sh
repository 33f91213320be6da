#!/usr/bin/env bash
# Starts a private PulseAudio sound server whose only device is a null sink, for tests that record what a program
# plays: its socket, state and log in FOLDER, nothing of the machine's own sound touched.
#
#   private_pulse.sh FOLDER   (prints the server's address for PULSE_SERVER, then its pid; the sink's monitor
#                              source is gravola_sink.monitor; kill the pid to stop it)
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: private_pulse.sh FOLDER" >&2; exit 2; }
folder=$(realpath "$1")
mkdir -p "$folder/runtime" "$folder/home"
cat >"$folder/server.pa" <<SCRIPT
load-module module-native-protocol-unix auth-anonymous=1 socket=$folder/native
load-module module-null-sink sink_name=gravola_sink rate=44100 channels=2
set-default-sink gravola_sink
SCRIPT
# The daemon reads no file of the user's and asks no session bus; as root it warns that it was not meant for root.
HOME=$folder/home XDG_RUNTIME_DIR=$folder/runtime XDG_CONFIG_HOME=$folder/home DBUS_SESSION_BUS_ADDRESS=disabled: \
    setsid pulseaudio --daemonize=no --disallow-exit=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --no-cpu-limit -n -F "$folder/server.pa" >"$folder/pulseaudio.log" 2>&1 </dev/null &
pid=$!
for _ in $(seq 100); do
    if PULSE_SERVER=unix:$folder/native pactl info >/dev/null 2>&1; then
        echo "unix:$folder/native"
        echo "$pid"
        exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
echo "private_pulse.sh: the sound server did not start; its log:" >&2
cat "$folder/pulseaudio.log" >&2
kill "$pid" 2>/dev/null || true
exit 1
