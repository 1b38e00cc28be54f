#!/usr/bin/env bash
# Sets up the machine, builds the program directory and starts Orvalux from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
app=build/release/Orvalux
# A new user starts in demo mode; an existing profile is never changed.
build/release/tools/orva_seed_profile
exec "$app/Orvalux" "$@"
