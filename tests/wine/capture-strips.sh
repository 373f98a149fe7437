#!/usr/bin/env bash
# Captures name strips from the Win32 fake chat program under Wine with font smoothing on
# (ClearType for the strips drawn with subpixel smoothing), in the CJK fonts of the
# benchmark's corpus, for bench_ocr. Needs the windows build.
#   tests/wine/capture-strips.sh OUTDIR SEED COUNT
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: capture-strips.sh OUTDIR SEED COUNT}
seed=${2:?usage: capture-strips.sh OUTDIR SEED COUNT}
count=${3:?usage: capture-strips.sh OUTDIR SEED COUNT}
tool=$(find "$repo/build-windows" -name capture-strips.exe | head -n1)
[ -n "$tool" ] || { echo "capture-strips.sh: build the windows preset first" >&2; exit 1; }

session=$(mktemp -d)
trap '"$repo/tests/wine/wine-session.sh" stop "$session/wine"' EXIT
"$repo/tests/wine/wine-session.sh" start "$session/wine" >/dev/null
export WINEPREFIX=$session/wine/prefix WINEDEBUG=-all
DISPLAY=$(cat "$session/wine/display")
export DISPLAY
for font in /usr/share/fonts/opentype/noto/Noto{Sans,Serif}CJK-{Regular,Bold}.ttc \
    /usr/share/fonts/truetype/arphic/u{ming,kai}.ttc /usr/share/fonts/truetype/wqy/wqy-microhei.ttc; do
    [ -f "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
# Wine's X11 driver takes smoothing for fonts that ask for ClearType from the X resources,
# the registry's FontSmoothing* for the rest.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.antialias:\t1\nXft.rgba:\trgb\n')"
desktop='HKCU\Control Panel\Desktop'
wine reg add "$desktop" /v FontSmoothing /d 2 /f >/dev/null 2>&1
wine reg add "$desktop" /v FontSmoothingType /t REG_DWORD /d 2 /f >/dev/null 2>&1
wine reg add "$desktop" /v FontSmoothingGamma /t REG_DWORD /d 1400 /f >/dev/null 2>&1
wine reg add "$desktop" /v FontSmoothingOrientation /t REG_DWORD /d 1 /f >/dev/null 2>&1
CN_WINE_SESSION=$session/wine "$repo/cmake/wine-run.sh" "$tool" "Z:$(realpath -m "$out")" "$seed" "$count"
