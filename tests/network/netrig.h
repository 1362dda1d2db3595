#pragma once
// Shared set-up of the reporting service tests.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/cnt_thread.h"
#include "network/netclock.h"
#include "network/networkglobals.h"
#include "netpeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

inline void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The first value of the "CntNet" row is the service's own switch.
inline void SetCntNetRow(const QString& value)
{
    TestEnv::SaveOnConnection(QStringLiteral("netrig"), [&value](QSqlQuery& q) {
        q.prepare(QStringLiteral("update sysparam set value=? where name='CntNet'"));
        q.addBindValue(value);
        ASSERT_TRUE(q.exec());
    });
}

inline int QueueSize()
{
    QMutexLocker lock(&gpNet->m_SendThread->m_Mutex);
    return gpNet->m_SendQueue.size();
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        // No stand-in connects unasked: the client script only waits for its parent.
        WriteFile(QStringLiteral("./cnt_net/runNetClient.py"),
                  "import os, time\np = os.getppid()\nwhile os.getppid() == p:\n    time.sleep(0.2)\n");
        SetCntNetRow(QStringLiteral("1 0 3 0 0 6 1 10000"));
        gpWPara = new WizardPara();
        gpWPara->m_UseCntNet = 1;
        gpWPara->m_CntNetVideoType = 0;
        gpWPara->m_CntNetVideoFps = 3;
        std::strcpy(gpWPara->m_CntNetUseName, "eth0");
    }
    void TearDown() override
    {
        NetClock::setSource({});
        TestEnv::resetGlobals();
    }
    CNT_Net* Start()
    {
        gpNet = new CNT_Net(nullptr);
        return gpNet;
    }
    static quint16 Port() { return CNT_Net::Port(); }
    static QStringList ClientStarts()
    {
        QStringList out;
        for (const QString& l : TestEnv::sandboxLog(QStringLiteral("actions.log")))
            if (l.endsWith(QLatin1String(" ./cnt_net/runNetClient.py")))
                out << l;
        return out;
    }
};
