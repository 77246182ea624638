#!/usr/bin/env bash
# Runs a test program against a real sound server: a private PulseAudio daemon with a null
# source (silence from a real input device) and a null sink, on its own socket under a temporary
# folder, so the user's own sound server is never touched. The program sees PULSE_SERVER and
# QUENLOW_PULSE_TEST=1.
set -euo pipefail

scratch=$(mktemp -d)
mkdir -m 700 "$scratch/run"
mkdir -p "$scratch/home"
socket="$scratch/pulse.sock"
daemon=
cleanup() {
    if [ -n "$daemon" ]; then
        kill "$daemon" 2>/dev/null || true
        wait "$daemon" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$scratch/pulse.log" \
    --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
    --load="module-null-sink sink_name=quenlow_test_sink" \
    --load="module-null-source source_name=quenlow_test_source" &
daemon=$!

export PULSE_SERVER="unix:$socket"
for _ in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then
        break
    fi
    sleep 0.1
done
pactl set-default-source quenlow_test_source

export QUENLOW_PULSE_TEST=1
"$@"
