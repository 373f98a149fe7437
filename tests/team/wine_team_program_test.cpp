// The Windows program in team mode under Wine, against the test server on this machine:
// beside a QQ window it shows the customer from the team's store (appending it there), and
// a colleague's save of that customer refreshes its open sidebar.
#include "codes/team/team_store.h"
#include "team_server.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using winetest::cameToFront;
using winetest::FakeChat;
using winetest::waitUntil;
using winetest::widen;

namespace {

const QStringList kLabels{"微信", "姓名", "职位", "电话"};

std::wstring windowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return widen(path);
}

// The team settings for agent "a", handed to the program through its environment.
void teamEnvironment()
{
    const team::TeamSettings a = team_test::agent("a");
    const std::pair<const wchar_t *, QString> values[] = {
        {L"CN_TEAM", "on"},
        {L"CN_TEAM_HOST", a.host},
        {L"CN_TEAM_PORT", QString::number(a.port)},
        {L"CN_TEAM_DATABASE", a.database},
        {L"CN_TEAM_USER", a.user},
        {L"CN_TEAM_PASSWORD", a.password},
        {L"CN_TEAM_CA_FILE", a.caFile},
    };
    for (const auto &[name, value] : values)
        SetEnvironmentVariableW(name, value.toStdWString().c_str());
}

} // namespace

TEST(TeamUnderWine, TheProgramShowsTheStoresContactAndAColleaguesSaveRefreshesIt)
{
    auto opened = team::TeamStore::open(team_test::agent("b").connectionParameters());
    ASSERT_TRUE(opened) << opened.status().error;
    const auto colleague = std::move(*opened);
    ASSERT_TRUE(colleague->addMissingLabels(kLabels));
    const QString contact = team_test::uniqueName("张三");

    winetest::TemporaryFolder work;
    const std::wstring dist = windowsPath(CN_DIST_PROGRAM);
    const std::wstring program = work.file(L"customer-notes");
    ASSERT_TRUE(winetest::copyTree(dist.substr(0, dist.rfind(L'\\')), program));
    teamEnvironment();
    const std::wstring output = work.file(L"printed.txt");
    winetest::ChildProcess notes(program + L"\\customer-notes.exe", {}, work.path(), output);
    ASSERT_TRUE(notes.started());
    const auto printed = [&] { return winetest::readFile(output); };
    const auto hasPrinted = [&](const QString &text) {
        return QString::fromStdString(printed()).contains(text);
    };
    ASSERT_TRUE(
        waitUntil([&] { return winetest::topLevelWindowOf(notes.id(), "客户备注") != 0; }, 20s))
        << printed();

    FakeChat qq("qq", {"--name", contact.toStdString(), "--at", "100,50,800,600"});
    ASSERT_TRUE(cameToFront(qq.window()));
    ASSERT_TRUE(waitUntil([&] { return hasPrinted(contact); }, 20s)) << printed();
    std::optional<team::TeamContact> stored;
    ASSERT_TRUE(waitUntil([&] {
        auto found = colleague->find(contact);
        return found && (stored = *found).has_value();
    })) << "the program did not add the customer to the store\n"
        << printed();

    ASSERT_TRUE(colleague->save(stored->id, {{"职位", "", "主任"}}));
    EXPECT_TRUE(waitUntil([&] { return hasPrinted(contact + " 已由 agent_b 更新"); }, 10s))
        << printed();
}
