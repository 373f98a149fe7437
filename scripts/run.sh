#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it with build/ as its working
# directory, where its data files (qss/, logo.ico, datas/) live.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target customer-notes
bash scripts/lay-out-data.sh build
cd build
exec ./customer-notes "$@"
