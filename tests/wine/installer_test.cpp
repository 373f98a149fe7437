// customer-notes-setup.exe under Wine, as a user runs it: a silent per-user install puts the
// program, its shortcuts and its "Apps" entry in place; the installed program, started from
// another folder, keeps its data in its own folder; a silent uninstall removes the program,
// the shortcuts and the entries and keeps the data.
#include "wine_test_support.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;
using winetest::hwnd;
using winetest::waitUntil;
using winetest::widen;

namespace {

const wchar_t *const kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\customer-notes";
const wchar_t *const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring knownFolder(REFKNOWNFOLDERID id)
{
    wchar_t *path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A value under HKEY_CURRENT_USER; nullopt when it is not there.
std::optional<std::wstring> userValue(const wchar_t *key, const wchar_t *name)
{
    wchar_t data[1024];
    DWORD size = sizeof(data);
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

std::wstring hostPath(const char *path)
{
    std::wstring wide = widen(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

} // namespace

TEST(Installer, SilentInstallRunsAndSilentUninstallKeepsTheData)
{
    const std::wstring folder = knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\customer-notes";
    const std::wstring startMenu = knownFolder(FOLDERID_Programs) + L"\\客户备注.lnk";
    const std::wstring desktopLink = knownFolder(FOLDERID_Desktop) + L"\\客户备注.lnk";
    ASSERT_FALSE(exists(folder)) << "installed before the test";

    // Each with its output in a file of its own: a program the installer starts (the shell's
    // helpers) then holds no handle of this test's output.
    winetest::TemporaryFolder logs;
    winetest::ChildProcess setup(hostPath(CN_SETUP), {L"/S"}, logs.path(), logs.file(L"setup.txt"));
    ASSERT_EQ(setup.waitForExit(120s), 0);
    for (const wchar_t *installed :
         {L"customer-notes.exe", L"Qt5Widgets.dll", L"platforms\\qwindows.dll",
          L"styles\\qwindowsvistastyle.dll", L"translations\\qtbase_zh_CN.qm", L"qss\\main.qss",
          L"tessdata\\chi_sim.traineddata", L"uninstall.exe", L"datas"})
        EXPECT_TRUE(exists(folder + L"\\" + installed)) << winetest::narrow(installed);
    EXPECT_TRUE(exists(startMenu));
    EXPECT_TRUE(exists(desktopLink)) << "the desktop shortcut is ticked unless the user says no";
    EXPECT_FALSE(userValue(kRunKey, L"customer-notes")) << "starting at logon is the user's choice";
    EXPECT_EQ(userValue(kUninstallKey, L"DisplayName"), std::wstring(L"客户备注"));
    EXPECT_EQ(userValue(kUninstallKey, L"UninstallString"), L"\"" + folder + L"\\uninstall.exe\"");

    // The installed program, started from another folder, uses the workbook in its own.
    const std::wstring workbook = folder + L"\\datas\\客户信息.xlsx";
    ASSERT_TRUE(CopyFileW(hostPath(CN_WORKBOOK).c_str(), workbook.c_str(), FALSE));
    const std::string workbookBytes = winetest::readFile(workbook);
    {
        winetest::TemporaryFolder elsewhere;
        winetest::ChildProcess program(folder + L"\\customer-notes.exe", {}, elsewhere.path(),
                                       elsewhere.file(L"printed.txt"));
        platform::WindowHandle main = 0;
        ASSERT_TRUE(waitUntil(
            [&] { return (main = winetest::topLevelWindowOf(program.id(), "客户备注")) != 0; },
            30s))
            << winetest::readFile(elsewhere.file(L"printed.txt"));
        EXPECT_FALSE(exists(elsewhere.file(L"datas")));
        PostMessageW(hwnd(main), WM_CLOSE, 0, 0);
        EXPECT_EQ(program.waitForExit(20s), 0);
    }

    winetest::ChildProcess uninstall(folder + L"\\uninstall.exe", {L"/S"}, logs.path(),
                                     logs.file(L"uninstall.txt"));
    EXPECT_EQ(uninstall.waitForExit(60s), 0);
    // The uninstaller goes on from a copy of itself in the temporary folder; its "Apps" entry
    // goes last.
    EXPECT_TRUE(waitUntil([&] { return !userValue(kUninstallKey, L"DisplayName"); }, 60s));
    EXPECT_FALSE(exists(folder + L"\\uninstall.exe"));
    for (const wchar_t *removed : {L"customer-notes.exe", L"Qt5Widgets.dll", L"platforms",
                                   L"styles", L"translations", L"qss", L"models", L"tessdata"})
        EXPECT_FALSE(exists(folder + L"\\" + removed)) << winetest::narrow(removed);
    EXPECT_FALSE(exists(startMenu));
    EXPECT_FALSE(exists(desktopLink));
    EXPECT_EQ(winetest::readFile(workbook), workbookBytes) << "the user's data is kept";

    DeleteFileW(workbook.c_str());
    RemoveDirectoryW((folder + L"\\datas").c_str());
    RemoveDirectoryW(folder.c_str());
}
