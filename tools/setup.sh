#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game, runs the tests or runs the fuzz targets.
#   bash tools/setup.sh play   build the player, write the demo game folder when needed, play it in a window
#   bash tools/setup.sh test   build with AddressSanitizer and UBSan, run every test and replay every fuzz corpus
#   bash tools/setup.sh fuzz [NAME...]
#                              build the fuzz targets with clang and fuzz each (or the named ones) for
#                              FUZZ_SECONDS (default 60), FUZZ_JOBS at a time (default: all cores),
#                              each in FUZZ_FORK worker processes (default 1)
# Run it as yourself: only the package step needs root, and asks for it through sudo.
set -euo pipefail
mode=${1:-test}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

# Root building in someone else's checkout leaves build folders that user can no longer write.
owner=$(stat -c %u "$root")
if [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ]; then
    echo "This folder belongs to $(id -nu "$owner" 2>/dev/null || echo "user $owner"): run" \
        "'bash tools/setup.sh $mode' as that user; it asks for root (through sudo) only to install packages." >&2
    exit 1
fi

install_packages() {
    local missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < tools/debian-packages.txt
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}), or install sudo, and run this again." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

fuzz() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZANDOR_FUZZ=ON -DZANDOR_SANITIZE=ON -DZANDOR_TESTS=OFF -DZANDOR_BENCH=OFF
    cmake --build build-fuzz -j "$jobs"
    local seconds=${FUZZ_SECONDS:-60} parallel=${FUZZ_JOBS:-$jobs} workers=${FUZZ_FORK:-1} names=("$@") name
    local fork=()
    [[ $workers =~ ^[1-9][0-9]*$ ]] || { echo "FUZZ_FORK must be a positive number" >&2; exit 2; }
    # Several workers share one target's corpus; their log lines count the executions of all.
    [ "$workers" -gt 1 ] && fork=(-fork="$workers")
    if [ ${#names[@]} -eq 0 ]; then
        for name in fuzz/corpus/*/; do
            name=${name%/}
            names+=("${name##*/}")
        done
    fi
    # New inputs go to fuzz-corpus/NAME, the committed corpus is only read; a failing input lands in
    # fuzz-findings/NAME/ and, once fixed, joins fuzz/corpus/NAME/.
    for name in "${names[@]}"; do
        [ -x "build-fuzz/fuzz/fuzz_$name" ] || { echo "no fuzz target fuzz_$name" >&2; exit 2; }
        mkdir -p "fuzz-corpus/$name" "fuzz-findings/$name"
        rm -f "fuzz-corpus/$name.result"
        (
            if "build-fuzz/fuzz/fuzz_$name" "${fork[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
                -artifact_prefix="fuzz-findings/$name/" "fuzz-corpus/$name" "fuzz/corpus/$name" \
                > "fuzz-corpus/$name.log" 2>&1; then
                echo ok > "fuzz-corpus/$name.result"
            fi
        ) &
        while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    done
    wait || true
    local failed=0 runs
    for name in "${names[@]}"; do
        runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "fuzz-corpus/$name.log" | tail -n 1)
        [ -z "$runs" ] && runs=$(tr '\r' '\n' < "fuzz-corpus/$name.log" | sed -n 's/^#\([0-9]*\).*/\1/p' | tail -n 1)
        if [ -f "fuzz-corpus/$name.result" ]; then
            echo "fuzz $name: ok, ${runs:-?} runs"
        else
            echo "fuzz $name: FAILED, see fuzz-corpus/$name.log and fuzz-findings/$name/"
            tail -n 40 "fuzz-corpus/$name.log"
            failed=1
        fi
    done
    return $failed
}

install_packages

case "$mode" in
play)
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANDOR_TESTS=OFF -DZANDOR_BENCH=OFF
    cmake --build build-release -j "$jobs"
    # Writes the folder only when it is missing or older than the tool; saves stay.
    ./build-release/tools/make_demo_game demo-game
    cd demo-game
    exec "$root/build-release/scenes/Zandor_RT" "" "" Window
    ;;
test)
    cmake -S . -B build-debug -G Ninja -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-debug -j "$jobs"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    runner=()
    command -v xvfb-run >/dev/null && runner=(xvfb-run -a -s "-screen 0 1024x768x24")
    "${runner[@]}" ctest --test-dir build-debug -j "$jobs" --output-on-failure --timeout 600
    ;;
fuzz)
    fuzz "$@"
    ;;
*)
    echo "usage: $0 play|test|fuzz [NAME...]" >&2
    exit 2
    ;;
esac
