#include "ocr/name_cleanup.h"

#include <gtest/gtest.h>

TEST(NameCleanup, RemovesEveryBadgePieceInOrder)
{
    const std::pair<const char *, const char *> cases[] = {
        {"张伟", "张伟"},
        {"张伟[淘宝网会员]", "张伟"},
        {"[淘宝网会员]", ""},
        {"②Lucy②", "Lucy"},
        {"王芳[宝网会员]", "王芳"},
        {"遍宝网会员]量李娜", "李娜"},
        // One pass per piece, in order: removing "[宝网会员]" joins a "[淘宝网会员]" that
        // was already looked for, and it stays.
        {"[淘[宝网会员]宝网会员]", "[淘宝网会员]"},
    };
    for (const auto &[read, name] : cases)
        EXPECT_EQ(ocr::cleanName(QString::fromUtf8(read)).toStdString(), name) << read;
}
