#!/usr/bin/env bash
# Makes the bundled alert sounds, each short enough to repeat without a gap and fading in and out so
# it does not click:
#   spn.mp3     "chime": two soft tones, 0.6 s (the station's first sound)
#   bell.mp3    "bell": a struck bell with its overtones dying away, 1.2 s
#   beeper.mp3  "beeper": four sharp square-wave beeps, 0.8 s; it cuts through a kitchen's noise,
#               and an order that waits too long rings with it at full volume
set -euo pipefail
cd "$(dirname "$0")"
sox -n -r 44100 -c 1 tone1.wav synth 0.3 sine 880 fade 0.01 0.3 0.05 vol 0.6
sox -n -r 44100 -c 1 tone2.wav synth 0.3 sine 660 fade 0.01 0.3 0.05 vol 0.6
sox tone1.wav tone2.wav spn.mp3
sox -n -r 44100 -c 1 bell.wav synth 1.2 sine 1046.5 sine 2093 sine 3140 remix - \
    fade q 0.005 1.2 1.1 vol 0.7
sox bell.wav bell.mp3
sox -n -r 44100 -c 1 beep.wav synth 0.1 square 1800 fade 0.005 0.1 0.01 vol 0.35 pad 0 0.1
sox beep.wav beep.wav beep.wav beep.wav beeper.mp3
rm -f tone1.wav tone2.wav bell.wav beep.wav
