#!/usr/bin/env bash
# Makes the new-order alert: two short tones, 0.6 s in all, fading in and out so it does not click.
set -euo pipefail
cd "$(dirname "$0")"
sox -n -r 44100 -c 1 tone1.wav synth 0.3 sine 880 fade 0.01 0.3 0.05 vol 0.6
sox -n -r 44100 -c 1 tone2.wav synth 0.3 sine 660 fade 0.01 0.3 0.05 vol 0.6
sox tone1.wav tone2.wav spn.mp3
rm -f tone1.wav tone2.wav
