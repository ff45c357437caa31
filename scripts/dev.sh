#!/usr/bin/env bash
# Sets up a Debian machine and builds the program.
#   scripts/dev.sh run   install what is missing, build, start the program
#   scripts/dev.sh test  install what is missing, run every test in two builds: with sanitizers
#                        (build-test/) and optimised as users run it (build-test-opt/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

install_missing() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < "$root/scripts/packages.txt"
    [[ ${#missing[@]} -eq 0 ]] && return
    echo "Installing: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() { # build DIR cmake-args...
    local dir=$1; shift
    cmake -S "$root" -B "$dir" "$@"
    cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
run)
    install_missing
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINWELL_TESTS=OFF
    shift
    exec "$root/build/src/pinwell" "$@"
    ;;
test)
    install_missing
    # A fault that only one build shows (a freed address reused, say) fails the command.
    # Line tables are all a sanitizer report needs; full debug information only costs build time.
    build "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPINWELL_SANITIZE=ON -DPINWELL_TESTS=ON
    (cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
    # The same code as the RelWithDebInfo program (-O2), without the debug information.
    build "$root/build-test-opt" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DPINWELL_SANITIZE=OFF -DPINWELL_TESTS=ON
    (cd "$root/build-test-opt" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
