#!/usr/bin/env bash
# Lays the shipped default data files into a working directory, keeping any the user has.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:?usage: lay-out-data.sh WORKING_DIRECTORY}
mkdir -p "$dest/datas" "$dest/qss"
for f in qss/main.qss logo.ico; do
    [ -e "$repo/resources/$f" ] && [ ! -e "$dest/$f" ] && cp "$repo/resources/$f" "$dest/$f"
done
exit 0
