#!/bin/sh
# Processor use of the player at 60 frames a second, measured with pidstat (Debian package sysstat) on
# Xvfb: on the title with MIDI music and on the field while the party walks, in a 640x480 window and full
# screen on a 1920x1080 desktop. The cases interleave, REPEATS rounds of SECONDS each; with a second
# build folder each case runs on both builds at the same time, each on an X server of its own, so that
# both see the same load of a shared machine. Each line also gives the threads' shares: the main thread
# and the input sampler are named after the program, the music's is SDLAudioP2.
# Usage: bench/measure_player.sh BUILD_FOLDER [SECONDS] [REPEATS] [BASELINE_BUILD_FOLDER]
# The environment's ZANDOR_RT_PRESENT (texture or surface) reaches the player; audio goes to SDL's dummy
# driver, which asks for the music at the pace of a real device. The Return key that starts a new game
# on the title is sent through the X test extension (libXtst) from python3.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-20}
repeats=${3:-3}
baseline=${4:+$(cd "$4" && pwd)}
builds="$build${baseline:+ $baseline}"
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

measure() { # label width height field args... (on every build at once)
    label=$1 width=$2 height=$3 field=$4
    shift 4
    players="" xvfbs="" displays="" i=0 order=$builds
    # The build started first fares a little differently: the order alternates from round to round.
    if [ -n "$baseline" ] && [ $((round % 2)) -eq 0 ]; then order="$baseline $build"; fi
    for from in $order; do
        rm -rf "$work/run$i" && cp -r "$work/game" "$work/run$i"
        cp "$from/scenes/Zandor_RT" "$from/scenes/libcantrel.so" "$work/run$i/"
        display=:$((90 + 2 * ($$ % 50) + i))
        Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
        xvfbs="$xvfbs $!"
        displays="$displays $display"
        i=$((i + 1))
    done
    sleep 1
    i=0
    for display in $displays; do
        (cd "$work/run$i" && DISPLAY=$display exec ./Zandor_RT "$@") >/dev/null 2>&1 &
        players="$players $!"
        i=$((i + 1))
    done
    # Start-up, the logo and the title's fade; then, for the field, New Game and its fades.
    sleep 6
    if [ "$field" = field ]; then
        presses=""
        for display in $displays; do
            DISPLAY=$display python3 "$work/press.py" &
            presses="$presses $!"
        done
        for p in $presses; do wait "$p" || true; done
        sleep 3
    fi
    # Each process's share, then each thread's that used any (pidstat -t: the process's own line has
    # the thread column "-" and comes before its threads' lines).
    stats=$(LC_ALL=C pidstat -t -u -p "$(echo $players | tr ' ' ',')" 1 "$seconds" |
        awk '/^Average/ { if ($4 == "-") pid = $3; else if ($9 + 0 > 0) print pid, $4, $9, $NF;
                          if ($4 == "-") print pid, "-", $9, $NF }')
    for p in $players $xvfbs; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    # This build's line first.
    if [ "$order" != "$builds" ]; then players=$(echo $players | awk '{ print $2, $1 }'); fi
    suffix=""
    for p in $players; do
        share=$(echo "$stats" | awk -v p="$p" '$1 == p && $2 == "-" { print $3 }')
        threads=$(echo "$stats" | awk -v p="$p" '$1 == p && $2 != "-" { sub(/^\|__/, "", $4); printf "%s%s %s", sep, $4, $3; sep = ", " }')
        echo "$label$suffix: ${share:-?} % of one core (threads: $threads)"
        suffix=" (baseline)"
    done
}

for round in $(seq "$repeats"); do
    echo "round $round (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    measure "title, 640x480 window" 1024 768 title "" "" Window
    measure "title, full screen 1920x1080" 1920 1080 title "" ""
    measure "field walking, 640x480 window" 1024 768 field "" "" Window
    measure "field walking, full screen 1920x1080" 1920 1080 field "" ""
done
rm -rf "$work"
