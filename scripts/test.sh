#!/usr/bin/env bash
# Installs what is missing, builds the Linux and the Windows program with their tests, and
# runs every test: unit, integration and e2e (under private Xvfb + openbox sessions) on
# Linux, then the Windows build's tests under Wine, then the unit tests again under the
# address, undefined-behaviour and leak sanitizers, and every fuzzer for 30 s
# (CN_FUZZ_SECONDS) on its seed corpus. Without the Windows toolchain the Windows half is
# skipped, except under CI=true, where that fails the run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash scripts/setup.sh

jobs=$(nproc)
preset=default
[ "${CI:-}" = true ] && preset=ci # warnings are errors in CI builds

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"

status=0
windows=no
if [ -f /opt/windows-x86_64/qt/bin/moc ]; then
    windows=yes
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$jobs"
elif [ "${CI:-}" = true ]; then
    echo "test: no Windows toolchain at /opt/windows-x86_64 (scripts/setup.sh unpacks it): failing" >&2
    status=1
else
    echo "test: no Windows toolchain at /opt/windows-x86_64: the Windows build and its tests are skipped" >&2
fi

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"

ctest --preset "$preset" -j "$jobs" || status=1
if [ $windows = yes ]; then
    ctest --preset windows -j "$jobs" || status=1
fi
ctest --preset sanitize -j "$jobs" || status=1
bash scripts/fuzz.sh "${CN_FUZZ_SECONDS:-30}" || status=1
exit $status
