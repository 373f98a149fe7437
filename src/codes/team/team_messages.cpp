#include "codes/team/team_messages.h"

#include "status/status_qt.h"

namespace team {

namespace {

struct Cause {
    const char *sqlState; // matched first, when the server answered
    const char *words;    // else matched in libpq's message
    const char *told;
};

// The first that matches tells; the more particular causes come first.
const Cause kCauses[] = {
    {nullptr, "root certificate file", "找不到用来验证团队服务器证书的证书颁发机构文件"},
    {nullptr, "certificate verify failed",
     "团队服务器的证书无法验证：它不是所给的证书颁发机构签发的"},
    {nullptr, "does not match host name", "团队服务器的证书不属于这个服务器地址"},
    {nullptr, "server does not support SSL", "团队服务器不支持加密连接"},
    {"28P01", "password authentication failed", "团队服务器拒绝了登录：登录名或密码不对"},
    {"28000", "no pg_hba.conf entry", "团队服务器不允许从这台电脑登录"},
    {"3F000", "schema \"customer_notes\" does not exist",
     "团队数据库里还没有 customer_notes 模式：请管理员先运行 README 里的建库语句"},
    {"42501", "permission denied",
     "这个登录名没有使用团队数据库的权限：请管理员把它加入团队的组角色"},
    {"3D000", "database \"", "团队服务器上没有这个数据库"},
    {nullptr, "did not answer", "团队服务器没有应答"},
    {nullptr, "timeout", "团队服务器没有应答"},
    {nullptr, "Connection refused", "连不上团队服务器：服务器没有运行，或地址、端口不对"},
    {nullptr, "could not translate host name", "找不到团队服务器：服务器地址不对"},
    {nullptr, "lost", "与团队服务器的连接断了"},
    {nullptr, "server closed the connection", "与团队服务器的连接断了"},
    {nullptr, "could not connect", "连不上团队服务器"},
};

} // namespace

QString describeCause(const cn::Status &failure)
{
    const QString message = cn::reasonOf(failure);
    for (const Cause &cause : kCauses) {
        // A failure's code is the SQLSTATE when the server answered; kConnectionLost matches
        // none of them.
        const bool byState = cause.sqlState && failure.code == cause.sqlState;
        if (byState || message.contains(QLatin1String(cause.words), Qt::CaseInsensitive))
            return QString::fromUtf8(cause.told);
    }
    return QStringLiteral("团队服务器出错");
}

QString describeFailure(const cn::Status &failure)
{
    const QString told = describeCause(failure);
    if (failure.error.empty())
        return told;
    return told + QStringLiteral("（") + cn::reasonOf(failure) + QStringLiteral("）");
}

cn::Status toldFailure(const cn::Status &failure)
{
    return failure.told(describeFailure(failure).toStdString());
}

} // namespace team
