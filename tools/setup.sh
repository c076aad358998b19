#!/usr/bin/env bash
# Installs what is missing, builds, and either plays the demo game or runs every test.
#   tools/setup.sh play   build the player and the demo game folder, run the player in a window
#   tools/setup.sh test   build with AddressSanitizer and UBSan, run all tests and each fuzz target briefly
set -euo pipefail
mode=${1:-test}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

install_packages() {
    local missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < tools/debian-packages.txt
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

install_packages

case "$mode" in
play)
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANDOR_TESTS=OFF -DZANDOR_BENCH=OFF
    cmake --build build-release -j "$jobs"
    rm -rf demo-game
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

    # Each fuzz target for a short while on the seeds that its writer makes.
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZANDOR_FUZZ=ON -DZANDOR_SANITIZE=ON -DZANDOR_TESTS=OFF -DZANDOR_BENCH=OFF
    cmake --build build-fuzz -j "$jobs"
    seconds=${FUZZ_SECONDS:-30}
    pids=()
    for fuzzer in build-fuzz/fuzz/fuzz_*; do
        name=$(basename "$fuzzer")
        name=${name#fuzz_}
        corpus=fuzz-corpus/$name
        rm -rf "$corpus"
        mkdir -p "$corpus"
        [ -x "build-debug/fuzz/seeds/seeds_$name" ] && "build-debug/fuzz/seeds/seeds_$name" "$corpus"
        "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" \
            > "fuzz-corpus/$name.log" 2>&1 &
        pids+=("$!:$name")
    done
    failed=0
    for entry in "${pids[@]}"; do
        pid=${entry%%:*}
        name=${entry#*:}
        if wait "$pid"; then
            echo "fuzz $name: ok"
        else
            echo "fuzz $name: FAILED"
            tail -n 40 "fuzz-corpus/$name.log"
            failed=1
        fi
    done
    exit $failed
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
