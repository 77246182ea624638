#!/usr/bin/env bash
# Runs a test program against a real Secret Service: a private D-Bus session with a fresh,
# unlocked gnome-keyring under a temporary HOME, so the user's own keyring is never touched.
# The program sees QUENLOW_KEYRING_TEST=1.
set -euo pipefail

if [ -z "${QUENLOW_KEYRING_SESSION:-}" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -m 700 "$scratch/run"
    mkdir -p "$scratch/home/.local/share" "$scratch/home/.config"
    QUENLOW_KEYRING_SESSION=1 HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" \
        XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config" \
        dbus-run-session -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
    exit
fi

eval "$(printf 'quenlow-test' | gnome-keyring-daemon --unlock --components=secrets)"
export QUENLOW_KEYRING_TEST=1
"$@"
