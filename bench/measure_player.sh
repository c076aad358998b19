#!/bin/sh
# Processor use of the player at 60 frames a second, measured with pidstat (Debian package sysstat) on
# Xvfb: on the title with MIDI music and on the field while the party walks, in a 640x480 window and full
# screen on a 1920x1080 desktop. The cases interleave, REPEATS rounds of SECONDS each; with a second
# build folder each case runs on both builds in turn. Each line also gives the threads' shares: the main
# thread and the input sampler are named after the program, the music's is SDLAudioP2.
# Usage: bench/measure_player.sh BUILD_FOLDER [SECONDS] [REPEATS] [BASELINE_BUILD_FOLDER]
# The environment's ZANDOR_RT_PRESENT (texture or surface) reaches the player; audio goes to SDL's dummy
# driver, which asks for the music at the pace of a real device. The Return key that starts a new game
# on the title is sent through the X test extension (libXtst) from python3.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-20}
repeats=${3:-3}
baseline=${4:+$(cd "$4" && pwd)}
work=$(mktemp -d /tmp/measure-player.XXXXXX)
"$build/bench/make_player_game" "$work/game" >/dev/null
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"
cat >"$work/press.py" <<'PY'
import ctypes, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
key = x11.XKeysymToKeycode(display, 0xFF0D)
for down in (1, 0):
    xtst.XTestFakeKeyEvent(display, key, down, 0)
    x11.XFlush(display)
    time.sleep(0.2)
PY

measure() { # label build width height field args...
    label=$1 from=$2 width=$3 height=$4 field=$5
    shift 5
    rm -rf "$work/run" && cp -r "$work/game" "$work/run"
    cp "$from/scenes/Zandor_RT" "$from/scenes/libcantrel.so" "$work/run/"
    display=:$((90 + $$ % 100))
    Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    (cd "$work/run" && DISPLAY=$display exec ./Zandor_RT "$@") >/dev/null 2>&1 &
    player=$!
    # Start-up, the logo and the title's fade; then, for the field, New Game and its fades.
    sleep 6
    if [ "$field" = field ]; then
        DISPLAY=$display python3 "$work/press.py"
        sleep 3
    fi
    # The process's share, then each thread's that used any (pidstat -t: the thread id in column 4).
    stats=$(LC_ALL=C pidstat -t -u -p "$player" 1 "$seconds" | awk '/^Average/ && $9 + 0 > 0 { print $4, $9, $NF }')
    share=$(echo "$stats" | awk '$1 == "-" { print $2 }')
    threads=$(echo "$stats" | awk '$1 != "-" { sub(/^\|__/, "", $3); printf "%s%s %s", sep, $3, $2; sep = ", " }')
    kill "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    echo "$label: ${share:-?} % of one core (threads: $threads)"
}

each() { # label width height field args...
    label=$1
    shift
    measure "$label" "$build" "$@"
    if [ -n "$baseline" ]; then measure "$label (baseline)" "$baseline" "$@"; fi
}

for round in $(seq "$repeats"); do
    echo "round $round (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    each "title, 640x480 window" 1024 768 title "" "" Window
    each "title, full screen 1920x1080" 1920 1080 title "" ""
    each "field walking, 640x480 window" 1024 768 field "" "" Window
    each "field walking, full screen 1920x1080" 1920 1080 field "" ""
done
rm -rf "$work"
