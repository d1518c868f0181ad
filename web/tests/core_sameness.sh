#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The core in the browser is the core on the desktop: the same seeded runs give the same counts,
# steps and drawing calls. Builds core_trace natively (the desktop's compiler, from the same files),
# runs it and the WebAssembly build under node, and compares the two outputs line by line.
#   core_sameness.sh ROOT WORKDIR NODE WASM_TRACE_JS
set -euo pipefail
root=$1 work=$2 node=$3 wasm=$4
mkdir -p "$work"
sources=("$root"/sim/*.cpp "$root"/platform/print_items.cpp "$root"/platform/number_text.cpp
         "$root"/platform/random_source.cpp "$root"/windows/idle_scene.cpp "$root"/web/tests/core_trace.cpp)
${CXX_NATIVE:-g++} -std=c++20 -O2 -I"$root/sim" -I"$root/platform" -I"$root/windows" -I"$root/tests/support" \
    "${sources[@]}" -o "$work/core_trace_native"
"$work/core_trace_native" >"$work/native.txt"
"$node" --no-experimental-fetch "$wasm" >"$work/wasm.txt"
if ! diff -u "$work/native.txt" "$work/wasm.txt"; then
    echo "the WebAssembly core differs from the native one" >&2
    exit 1
fi
cat "$work/native.txt"
