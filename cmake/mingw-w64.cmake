# Cross-builds the Windows program with mingw-w64 (posix threads) against the Qt and
# libraries unpacked at /opt/windows-x86_64; executables run here under Wine.
# A native Windows build needs no toolchain file: point CMAKE_PREFIX_PATH at Qt 5.15.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CN_MINGW_TRIPLE}-windres)

set(CN_WINDOWS_ROOT /opt/windows-x86_64 CACHE PATH "Qt and libraries built for mingw-w64")
set(CMAKE_FIND_ROOT_PATH /usr/${CN_MINGW_TRIPLE} ${CN_WINDOWS_ROOT}/qt ${CN_WINDOWS_ROOT}/deps)
set(CMAKE_PREFIX_PATH ${CMAKE_FIND_ROOT_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where the runtime DLLs of the compiler and Qt lie, for running and packaging. The
# compiler's own lie in its version's folder (gcc/<triple>/<version>-posix): ask it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE cn_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
get_filename_component(cn_compiler_dll_dir "${cn_libstdcxx}" DIRECTORY)
set(CN_RUNTIME_DLL_DIRS ${cn_compiler_dll_dir} /usr/${CN_MINGW_TRIPLE}/lib ${CN_WINDOWS_ROOT}/qt/bin)
set(CN_QT_PLUGIN_DIR ${CN_WINDOWS_ROOT}/qt/plugins)
set(CN_TESSDATA_DIRS /usr/share/tesseract-ocr/5/tessdata ${CN_WINDOWS_ROOT}/deps/share/tessdata)
set(CN_PPOCR_DIRS /usr/local/share/customer-notes/ppocr) # scripts/setup.sh puts it there

# Test programs run under Wine, in the prefix and display the wine test session set up.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
