// Queries through the system-action layer in the sandbox: answers, their
// delays and time-outs, and the interface address list.

#include "testenv.h"

#include "platform/sysaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Takes a path relative to the sandbox folder, without a leading slash, so it also reaches files
// that are no system paths, such as the answers and the address list.
void WriteSandbox(const QString& rel, const QByteArray& data)
{
    const QString full = TestEnv::sandbox() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

TEST(SystemQuery, AnswersDelaysAndTimeOuts)
{
    // A row with a delay must also name an answer file, because the delay file's name is built
    // from it.
    struct Row {
        const char* name;
        QStringList args;
        const char* answerFile;   // null: none
        QByteArray answer;
        const char* delay;        // null: none
        int timeoutMs;
        int status;
        QByteArray output;
        int minMs;
    };
    const Row rows[] = {
        {"answered", {"route", "show"}, "ip_route_show", "default via 192.168.1.1 dev wlan0\n", nullptr, 30000, 0,
         "default via 192.168.1.1 dev wlan0\n", 0},
        {"no answer file", {"route", "show"}, nullptr, {}, nullptr, 30000, 1, {}, 0},
        {"slashes and blanks in the name", {"-w", "2", "10.0.0.1/8"}, "ip_-w_2_10.0.0.1_8", "ok", nullptr, 30000, 0, "ok", 0},
        {"delayed", {"route", "show"}, "ip_route_show", "x", "0.5", 30000, 0, "x", 450},
        {"slower than its time-out", {"route", "show"}, "ip_route_show", "x", "2", 300, -1, {}, 250},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestEnv::freshInstall();
        if (r.answerFile)
            WriteSandbox(QStringLiteral("answers/") + QLatin1String(r.answerFile), r.answer);
        if (r.delay)
            WriteSandbox(QStringLiteral("answers/") + QLatin1String(r.answerFile) + QStringLiteral(".delay"), r.delay);
        QElapsedTimer t;
        // Started after the files are written, so only the query is timed.
        t.start();
        const SysAction::QueryResult q = SysAction::query(QStringLiteral("ip"), r.args, r.timeoutMs);
        EXPECT_EQ(q.status, r.status);
        EXPECT_EQ(q.output, r.output);
        // Only a lower bound is checked, so a slow machine cannot fail the row.
        EXPECT_GE(t.elapsed(), r.minMs);
        // The query is logged whether it was answered, had no answer or ran out of time.
        EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("actions.log")),
                  QStringList{SysAction::formatActionLine(QStringLiteral("ip"), r.args)});
    }
}

TEST(SystemQuery, InterfaceAddressesFromTheSandboxList)
{
    TestEnv::freshInstall();
    QMap<QString, QString> a;
    EXPECT_FALSE(SysAction::ipv4Addresses(a));   // no list: cannot be obtained
    // The loopback entry is left out of the result, and of the two wlan0 lines the later one wins.
    WriteSandbox(QStringLiteral("ifaddrs"), "lo 127.0.0.1\neth0 192.168.0.5\nwlan0 10.1.1.2\nwlan0 10.1.1.9\n");
    ASSERT_TRUE(SysAction::ipv4Addresses(a));
    const QMap<QString, QString> want{{QStringLiteral("eth0"), QStringLiteral("192.168.0.5")},
                                      {QStringLiteral("wlan0"), QStringLiteral("10.1.1.9")}};
    EXPECT_EQ(a, want);
}

}  // namespace
