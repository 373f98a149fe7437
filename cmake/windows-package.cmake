# The Windows program as users get it: a GUI program with its icon, the recognition models
# beside the built programs (the local engine reads <program folder>/tessdata), and the
# runnable folder dist/customer-notes with everything it needs, zipped as
# dist/customer-notes.zip. Works for the cross build and for a native MinGW build.

# The icon, and no console window of its own (console.cpp attaches to a parent's console).
configure_file(${CMAKE_CURRENT_LIST_DIR}/customer-notes.rc.in
               ${CMAKE_BINARY_DIR}/customer-notes.rc @ONLY)
target_sources(customer-notes PRIVATE ${CMAKE_BINARY_DIR}/customer-notes.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/customer-notes.rc PROPERTIES
                            OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/customer-notes.manifest)
set_target_properties(customer-notes PROPERTIES WIN32_EXECUTABLE ON)

set(cn_dist_root ${CMAKE_BINARY_DIR}/dist)
set(cn_dist ${cn_dist_root}/customer-notes)
set(cn_dist_zip ${cn_dist_root}/customer-notes.zip)

# Recognition models: Debian's tesseract-ocr-chi-sim / -eng files in the cross build.
find_path(CN_TESSDATA_DIR chi_sim.traineddata
          HINTS ${CN_TESSDATA_DIRS} ENV TESSDATA_PREFIX
          DOC "Folder holding chi_sim.traineddata and eng.traineddata"
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT CN_TESSDATA_DIR)
    message(FATAL_ERROR "No chi_sim.traineddata found: set CN_TESSDATA_DIR to its folder")
endif()
set(cn_models ${CN_TESSDATA_DIR}/chi_sim.traineddata ${CN_TESSDATA_DIR}/eng.traineddata)
set(cn_build_models ${CMAKE_BINARY_DIR}/tessdata/chi_sim.traineddata
                    ${CMAKE_BINARY_DIR}/tessdata/eng.traineddata)
add_custom_command(OUTPUT ${cn_build_models}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tessdata
                   COMMAND ${CMAKE_COMMAND} -E copy ${cn_models} ${CMAKE_BINARY_DIR}/tessdata
                   DEPENDS ${cn_models})
add_custom_target(cn_tessdata ALL DEPENDS ${cn_build_models})

# The PP-OCR text-line network (scripts/setup.sh fetches it); without it the program falls
# back to Tesseract, so a build without it still works.
find_path(CN_PPOCR_DIR ch_PP-OCRv4_rec_infer.onnx
          HINTS ${CN_PPOCR_DIRS} ENV CN_OCR_MODELS
          DOC "Folder holding ch_PP-OCRv4_rec_infer.onnx and ppocr_keys_v1.txt"
          NO_CMAKE_FIND_ROOT_PATH)
set(cn_ppocr_models)
set(cn_copy_ppocr)
if(CN_PPOCR_DIR)
    set(cn_ppocr_models ${CN_PPOCR_DIR}/ch_PP-OCRv4_rec_infer.onnx ${CN_PPOCR_DIR}/ppocr_keys_v1.txt)
    set(cn_build_ppocr ${CMAKE_BINARY_DIR}/models/ppocr)
    add_custom_command(OUTPUT ${cn_build_ppocr}/ch_PP-OCRv4_rec_infer.onnx
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${cn_build_ppocr}
                       COMMAND ${CMAKE_COMMAND} -E copy ${cn_ppocr_models} ${cn_build_ppocr}
                       DEPENDS ${cn_ppocr_models})
    add_custom_target(cn_ppocr_models ALL DEPENDS ${cn_build_ppocr}/ch_PP-OCRv4_rec_infer.onnx)
    set(cn_copy_ppocr COMMAND ${CMAKE_COMMAND} -E make_directory ${cn_dist}/models/ppocr
                      COMMAND ${CMAKE_COMMAND} -E copy ${cn_ppocr_models} ${cn_dist}/models/ppocr)
else()
    message(STATUS "No PP-OCR model found: the Windows program will recognize with Tesseract")
endif()

# The compiler's run-time DLLs: beside the compiler natively, in the toolchain's folders
# when cross-building.
get_filename_component(cn_compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
set(cn_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    string(MAKE_C_IDENTIFIER ${dll} dll_var)
    find_file(CN_DLL_${dll_var} ${dll} HINTS ${CN_RUNTIME_DLL_DIRS} ${cn_compiler_dir}
              NO_CMAKE_FIND_ROOT_PATH)
    if(NOT CN_DLL_${dll_var})
        message(FATAL_ERROR "${dll} not found: add its folder to CN_RUNTIME_DLL_DIRS")
    endif()
    list(APPEND cn_runtime_dlls ${CN_DLL_${dll_var}})
endforeach()

# The team store's PostgreSQL client (OpenSSL is inside it; it needs only Windows' own DLLs).
find_file(cn_libpq_dll libpq.dll HINTS ${CN_WINDOWS_ROOT}/deps/bin ${CN_RUNTIME_DLL_DIRS}
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT cn_libpq_dll)
    message(FATAL_ERROR "libpq.dll not found: unpack the Windows libpq or add its folder to CN_RUNTIME_DLL_DIRS")
endif()

# The compiler's DLLs come with debugging symbols that users do not need.
set(cn_strip_runtime)
if(CMAKE_STRIP)
    list(TRANSFORM cn_runtime_dlls REPLACE ".*/" "${cn_dist}/"
         OUTPUT_VARIABLE cn_dist_runtime_dlls)
    set(cn_strip_runtime ${CMAKE_STRIP} --strip-unneeded ${cn_dist_runtime_dlls})
endif()

# Qt's own texts in Chinese (Debian's qttranslations5-l10n, the same for every system), beside
# the built programs for the tests and in the dist folder.
find_file(CN_QT_CHINESE qtbase_zh_CN.qm HINTS ${CN_QT_TRANSLATIONS_DIR} /usr/share/qt5/translations
          DOC "Qt's Chinese translation qtbase_zh_CN.qm" NO_CMAKE_FIND_ROOT_PATH)
if(NOT CN_QT_CHINESE)
    message(FATAL_ERROR "No qtbase_zh_CN.qm found (Debian: qttranslations5-l10n): set CN_QT_CHINESE")
endif()
set(cn_build_translation ${CMAKE_BINARY_DIR}/translations/qtbase_zh_CN.qm)
add_custom_command(OUTPUT ${cn_build_translation}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/translations
                   COMMAND ${CMAKE_COMMAND} -E copy ${CN_QT_CHINESE} ${CMAKE_BINARY_DIR}/translations
                   DEPENDS ${CN_QT_CHINESE})
add_custom_target(cn_translations ALL DEPENDS ${cn_build_translation})

file(GLOB cn_styles CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/qss/*)
add_custom_command(
    OUTPUT ${cn_dist_zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${cn_dist} ${cn_dist_zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${cn_dist}/platforms ${cn_dist}/imageformats
            ${cn_dist}/styles ${cn_dist}/translations ${cn_dist}/tessdata ${cn_dist}/qss
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:customer-notes> $<TARGET_FILE:Qt5::Core>
            $<TARGET_FILE:Qt5::Gui> $<TARGET_FILE:Qt5::Widgets> $<TARGET_FILE:Qt5::Network>
            ${cn_runtime_dlls} ${cn_libpq_dll} ${PROJECT_SOURCE_DIR}/resources/logo.ico ${cn_dist}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin>
            ${cn_dist}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Qt5::QICOPlugin> ${cn_dist}/imageformats
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Qt5::QWindowsVistaStylePlugin> ${cn_dist}/styles
    COMMAND ${CMAKE_COMMAND} -E copy ${CN_QT_CHINESE} ${cn_dist}/translations
    COMMAND ${CMAKE_COMMAND} -E copy ${cn_models} ${cn_dist}/tessdata
    COMMAND ${CMAKE_COMMAND} -E copy ${cn_styles} ${cn_dist}/qss
    ${cn_copy_ppocr}
    COMMAND ${cn_strip_runtime}
    COMMAND ${CMAKE_COMMAND} -E chdir ${cn_dist_root}
            ${CMAKE_COMMAND} -E tar cf customer-notes.zip --format=zip customer-notes
    DEPENDS customer-notes ${cn_models} ${cn_ppocr_models} ${cn_styles} ${CN_QT_CHINESE}
            ${PROJECT_SOURCE_DIR}/resources/logo.ico
    COMMENT "Laying out dist/customer-notes and zipping it")
add_custom_target(dist ALL DEPENDS ${cn_dist_zip})

# The installer beside the zip (NSIS, Debian's nsis), from the same dist folder.
find_program(CN_MAKENSIS makensis DOC "NSIS's makensis, which builds customer-notes-setup.exe")
if(CN_MAKENSIS)
    set(cn_setup ${cn_dist_root}/customer-notes-setup.exe)
    set(cn_installed_files ${cn_dist_root}/installed-files.nsh)
    add_custom_command(
        OUTPUT ${cn_setup}
        COMMAND ${CMAKE_COMMAND} -DDIST=${cn_dist} -DOUT=${cn_installed_files}
                -P ${CMAKE_CURRENT_LIST_DIR}/installer-files.cmake
        COMMAND ${CN_MAKENSIS} -V2 -DDIST=${cn_dist} -DFILES=${cn_installed_files}
                -DOUT=${cn_setup} -DVERSION=${PROJECT_VERSION}
                ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
        DEPENDS ${cn_dist_zip} ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
                ${CMAKE_CURRENT_LIST_DIR}/installer-files.cmake
        COMMENT "Building dist/customer-notes-setup.exe")
    add_custom_target(setup ALL DEPENDS ${cn_setup})
else()
    message(STATUS "No makensis (Debian: nsis): no customer-notes-setup.exe is built")
endif()
