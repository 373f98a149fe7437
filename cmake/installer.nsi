; customer-notes-setup.exe: installs the program for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\customer-notes. The user's data stays
; in that folder's datas\, as in the zip, and outlives an uninstall unless the user ticks
; its removal. Built by cmake/windows-package.cmake:
;   makensis -DDIST=<dist folder> -DFILES=<installed-files.nsh> -DOUT=<setup.exe>
;            -DVERSION=<x.y> installer.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define PRODUCT "客户备注"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\customer-notes"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\customer-notes"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${DIST}\logo.ico"
!define MUI_UNICON "${DIST}\logo.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\customer-notes.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动${PRODUCT}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "-program"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${DIST}\*"
    CreateDirectory "$INSTDIR\datas"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The working folder of a shortcut is the program's folder, though the program makes
    ; its folder the working folder itself.
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\customer-notes.exe" "" \
        "$INSTDIR\customer-notes.exe" 0
    ; "Apps" (Settings) and "Programs and Features" list it from here.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\customer-notes.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "customer-notes"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "桌面快捷方式" SecDesktop
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\customer-notes.exe" "" \
        "$INSTDIR\customer-notes.exe" 0
SectionEnd

Section /o "开机时启动" SecAutostart
    WriteRegStr HKCU "${RUN_KEY}" "customer-notes" '"$INSTDIR\customer-notes.exe"'
SectionEnd

Section "un.程序和快捷方式" SecUnProgram
    SectionIn RO
    SetShellVarContext current
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "customer-notes"
    ; Last: while the entry is there, "Apps" can start the uninstall again.
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.我的数据（datas）" SecUnData
    RMDir /r "$INSTDIR\datas"
SectionEnd

Section "-un.folder"
    ; Only once it is empty: the data kept, or anything the user put there, stays.
    RMDir "$INSTDIR"
SectionEnd

LangString DESC_Desktop ${LANG_SIMPCHINESE} "在桌面上放一个${PRODUCT}的快捷方式。"
LangString DESC_Autostart ${LANG_SIMPCHINESE} "登录 Windows 时自动启动${PRODUCT}。"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} $(DESC_Desktop)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} $(DESC_Autostart)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

LangString DESC_UnProgram ${LANG_SIMPCHINESE} "程序文件、开始菜单和桌面的快捷方式、开机启动项。"
LangString DESC_UnData ${LANG_SIMPCHINESE} \
    "同时删除 datas 文件夹：客户表格、快捷语和发送设置。不勾选则保留，重新安装后接着使用。"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} $(DESC_UnProgram)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecUnData} $(DESC_UnData)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
