// Opening a file hands the path to xdg-open as one untouched argument, with no shell.
#include <gtest/gtest.h>

#include "platform/x11/open_file.h"
#include "platform/x11/x11_desktop.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

bool eventually(const std::function<bool()> &done)
{
    const auto deadline = steady_clock::now() + seconds(5);
    while (!done()) {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// Children of this process that have exited and not been reaped.
int zombieChildren()
{
    int zombies = 0;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces, so read after the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        zombies += state == 'Z' && parent == getpid();
    }
    return zombies;
}

} // namespace

class X11OpenFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/cn-open-XXXXXX";
        dir = mkdtemp(pattern);
        record = dir / "argv";
        // A stand-in xdg-open that writes its arguments, NUL-separated, then its count.
        const fs::path opener = dir / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.tmp\"\n"
                                 "echo $# >> \"$0.tmp\"\n"
                                 "mv \"$0.tmp\" \""
                              << record.string() << "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        const std::string path = dir.string() + ":" + std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The arguments the stand-in received, after waiting for it to run.
    std::vector<std::string> received()
    {
        std::vector<std::string> args;
        if (!eventually([&] { return fs::exists(record); }))
            return args;
        std::ifstream in(record, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        fs::remove(record);
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(all.substr(start, end - start));
        args.push_back("count " + all.substr(start, all.find('\n', start) - start));
        return args;
    }

    fs::path dir, record;
    x11::X11Desktop desktop;
};

TEST_F(X11OpenFile, PathArrivesAsOneUntouchedArgument)
{
    const std::string pwned = (dir / "pwned").string();
    const struct {
        std::string path, arrives;
    } cases[] = {
        {"datas/客户信息.xlsx", "datas/客户信息.xlsx"},
        {dir.string() + "/a b 'c' \"d\"; $(touch " + pwned + ") `touch " + pwned + "` & | *.xlsx",
         dir.string() + "/a b 'c' \"d\"; $(touch " + pwned + ") `touch " + pwned + "` & | *.xlsx"},
        {"-n.xlsx", "./-n.xlsx"}, // never read as an option
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const Status opened = desktop.openWithRegisteredApplication(c.path);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(received(), (std::vector<std::string>{c.arrives, "count 1"}));
    }
    EXPECT_FALSE(fs::exists(pwned));
    // The finished opener is reaped.
    EXPECT_TRUE(eventually([] { return zombieChildren() == 0; }));
}

TEST_F(X11OpenFile, MissingOpenerOrPathIsReported)
{
    const Status missing = x11::openWith("cn-no-such-opener", "a.xlsx");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("cn-no-such-opener"), std::string::npos) << missing.error;
    EXPECT_FALSE(desktop.openWithRegisteredApplication(""));
}
