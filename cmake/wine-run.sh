#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, with the compiler's and Qt's DLLs on its
# path, in a Simplified-Chinese locale (ANSI code page 936). Inside a wine test session
# (CN_WINE_SESSION, set up by tests/wine/wine-session.sh) it uses that session's prefix
# and display.
set -euo pipefail
root=${CN_WINDOWS_ROOT:-/opt/windows-x86_64}

windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

# CN_WINE_BARE: nothing added, for programs that must bring their own DLLs.
if [ -z "${CN_WINE_BARE:-}" ]; then
    # The compiler's runtime DLLs lie in its version's folder: ask the compiler the
    # toolchain file names (cmake/mingw-w64.cmake) where they are.
    compiler_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
    dll_path=""
    for dir in "$compiler_dlls" /usr/x86_64-w64-mingw32/lib "$root/qt/bin"; do
        dll_path+="$(windows_path "$dir");"
    done
    export WINEPATH="${dll_path}${WINEPATH:-}"
    QT_PLUGIN_PATH=$(windows_path "$root/qt/plugins")
    export QT_PLUGIN_PATH
fi

if [ -n "${CN_WINE_SESSION:-}" ]; then
    export WINEPREFIX=$CN_WINE_SESSION/prefix
    # Menu entries of shortcuts go into the session, as in wine-session.sh.
    export XDG_DATA_HOME=$CN_WINE_SESSION/xdg/data XDG_CONFIG_HOME=$CN_WINE_SESSION/xdg/config
    DISPLAY=$(cat "$CN_WINE_SESSION/display")
    export DISPLAY
fi
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
