#!/bin/bash
# The ways of scaling the picture side by side under Xvfb at 1024 x 768,
# 1920 x 1080 and 3840 x 2160: present_bench's CPU shares, each method for
# the given seconds on a fresh X server.
#   bench/present_compare.sh [build dir] [seconds]
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
seconds=${2:-8}
. "$here/../tests/e2e/lib.sh" "$build/tavuna" "$build/data" "$build/screenshots"

echo "| desktop   | method   | client  | X server | both    | frames/s |"
echo "|-----------|----------|---------|----------|---------|------|"
for size in 1024x768 1920x1080 3840x2160; do
    for method in plain client nearest bilinear doubled; do
        start_x "${size}x24"
        "$build/bench/present_bench" "$method" "$seconds" "$XVFB_PID"
        stop_x
    done
done
