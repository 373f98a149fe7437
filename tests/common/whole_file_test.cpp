// Whole-file reads and atomic replaces on real files in a temporary folder.
#include "codes/common/whole_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using wholefile::MissingFolder;
using wholefile::Sync;

namespace {

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

class WholeFile : public testing::Test {
protected:
    WholeFile()
    {
        folder = fs::temp_directory_path() /
                 ("whole-file-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    ~WholeFile() override
    {
        std::error_code ignored;
        fs::permissions(target(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
    fs::path target() const { return folder / fs::u8path("快捷语.txt"); }

    fs::path folder;
};

} // namespace

TEST_F(WholeFile, ReplacesOrCreatesTheFileWholeAndLeavesNothingBeside)
{
    const std::string big(3 << 20, 'x');
    const struct {
        const char *before; // nullptr: no file yet
        std::string after;
        Sync sync;
    } cases[] = {
        {nullptr, "new", Sync::ToDisk}, {"old", "newer", Sync::ToDisk},
        {"old", "", Sync::ToDisk},      {"old", big, Sync::ToDisk},
        {nullptr, "png", Sync::None},   {"old png", "new png", Sync::None},
    };
    for (const auto &c : cases) {
        fs::remove(target());
        if (c.before)
            put(target(), c.before);
        const cn::Status outcome = wholefile::replace(target(), c.after, c.sync);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_TRUE(outcome.message.empty());
        EXPECT_EQ(bytesOf(target()), c.after) << (c.before ? c.before : "(none)");
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{u8"快捷语.txt"});
    }
}

TEST_F(WholeFile, AMissingFolderFailsUnlessAskedToCreateIt)
{
    const fs::path nested = folder / "datas" / "changed.json";
    const cn::Status refused = wholefile::replace(nested, "{}", Sync::ToDisk);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.is(wholefile::kDiskFull));
    EXPECT_NE(refused.message.find("无法在文件所在的文件夹创建文件（"), std::string::npos)
        << refused.message;
    EXPECT_FALSE(fs::exists(folder / "datas"));

    EXPECT_TRUE(wholefile::replace(nested, "{}", Sync::ToDisk, MissingFolder::Create).ok);
    EXPECT_EQ(bytesOf(nested), "{}");

    // A plain file where the folder should be cannot become one.
    put(folder / "blocked", "x");
    const cn::Status blocked =
        wholefile::replace(folder / "blocked" / "a.txt", "a", Sync::ToDisk, MissingFolder::Create);
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(bytesOf(folder / "blocked"), "x");
}

TEST_F(WholeFile, AFileMarkedReadOnlyIsNotReplaced)
{
    put(target(), "old");
    fs::permissions(target(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const cn::Status outcome = wholefile::replace(target(), "new", Sync::ToDisk);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "文件是只读的");
    EXPECT_EQ(bytesOf(target()), "old");
    EXPECT_EQ(namesIn(folder).size(), 1u);
}

#ifndef _WIN32
// A file the immutable attribute locks (chattr +i, as root on ext4): the folder takes the
// temporary file, the rename over the locked file is refused, and the message says why.
TEST_F(WholeFile, ALockedFileIsReportedAsLocked)
{
    put(target(), "old");
    const std::string quoted = "'" + target().string() + "'";
    if (std::system(("chattr +i " + quoted + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i needs root and a file system that keeps the attribute";
    const cn::Status outcome = wholefile::replace(target(), "new", Sync::ToDisk);
    std::system(("chattr -i " + quoted).c_str());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message.rfind("原文件被锁定", 0), 0u) << outcome.message;
    EXPECT_EQ(outcome.message.find("文件夹"), std::string::npos) << outcome.message;
    EXPECT_EQ(bytesOf(target()), "old");
    EXPECT_EQ(namesIn(folder).size(), 1u);
}
#endif

TEST_F(WholeFile, ReadsTheWholeFileUpToTheLimit)
{
    const struct {
        std::optional<std::string> bytes; // none: no file
        std::uint64_t limit;
        bool ok;
        bool missing;
    } cases[] = {
        {"", 10, true, false},
        {"abc", 3, true, false},
        {"abcd", 3, false, false},
        {std::nullopt, 10, false, true},
        {std::string("a\0b\r\n", 5), 100, true, false},
        {std::string(1 << 20, 'y'), 1 << 20, true, false},
    };
    for (const auto &c : cases) {
        fs::remove(target());
        if (c.bytes)
            put(target(), *c.bytes);
        const cn::Result<std::string> contents = wholefile::read(target(), c.limit);
        EXPECT_EQ(contents.ok(), c.ok) << contents.status().message;
        EXPECT_EQ(contents.status().is(wholefile::kMissing), c.missing);
        EXPECT_EQ(contents.status().message.empty(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*contents, *c.bytes);
        }
    }
    put(target(), "abcd");
    EXPECT_NE(wholefile::read(target(), 3).status().message.find("文件太大"), std::string::npos);
    EXPECT_FALSE(wholefile::read(folder, 100).ok()); // a folder is no file
}

TEST_F(WholeFile, AReaderHoldingTheFileForAMomentDelaysTheReplaceOnly)
{
    // Windows refuses to rename over a file another program holds open without sharing
    // deletion (Wine over any open file); a scanner's look must not lose a save.
    put(target(), "old");
#ifdef _WIN32
    const auto hold = [&] {
        return CreateFileW(target().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE reader = hold();
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        CloseHandle(reader);
    });
#else
    std::ifstream reader(target());
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reader.close();
    });
#endif
    const cn::Status outcome = wholefile::replace(target(), "new", Sync::ToDisk);
    letGo.join();
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(bytesOf(target()), "new");
    EXPECT_EQ(namesIn(folder).size(), 1u);

#ifdef _WIN32
    // Held for good, as Excel holds a workbook: reported after the retries, old bytes kept.
    reader = hold();
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const cn::Status held = wholefile::replace(target(), "newer", Sync::ToDisk);
    CloseHandle(reader);
    EXPECT_FALSE(held.ok);
    EXPECT_NE(held.message.find("其他程序"), std::string::npos) << held.message;
    EXPECT_EQ(bytesOf(target()), "new");
    EXPECT_EQ(namesIn(folder).size(), 1u);
#endif
}

#ifndef _WIN32
TEST_F(WholeFile, ALinkKeepsPointingAtTheReplacedFileWhichKeepsItsMode)
{
    fs::create_directories(folder / "real");
    const fs::path real = folder / "real" / "快捷语.txt";
    put(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, target());

    ASSERT_TRUE(wholefile::replace(target(), "new", Sync::ToDisk).ok);
    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(bytesOf(real), "new");
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(folder / "real").size(), 1u);
}
#endif
