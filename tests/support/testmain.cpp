// main() of every test program: a fresh installation folder and sandbox, the
// offscreen platform at the screen size the test asks for, then GoogleTest.
// Built with MM_TEST_NO_WIDGETS it runs on a core application: a widget made
// by such a test ends it.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/glogsetup.h"
#include "core/lanstr.h"
#include "platform/sysaction.h"

#ifdef MM_TEST_NO_WIDGETS
#include <QCoreApplication>
#else
#include "core/mapplication.h"
#endif
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTcpServer>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // The screen the widgets see, fixed per test program; 72 dpi as the device
    // unless MM_TEST_DPI asks for another density.
    QString screen = qEnvironmentVariable("MM_TEST_SCREEN", QStringLiteral("1920x1080"));
    const QString dpi = qEnvironmentVariable("MM_TEST_DPI", QStringLiteral("72"));
    const QStringList wh = screen.split(QLatin1Char('x'));
    const QString config = QDir::tempPath() + QStringLiteral("/mmscreen-%1-%2-%3.json").arg(screen, dpi).arg(QCoreApplication::applicationPid());
    {
        QFile f(config);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,\"logicalDpi\":%3}]}")
                        .arg(wh.value(0), wh.value(1), dpi).toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());

    // Sound goes to files of this program's own, never to a sound card:
    // "default" is a file device writing out-<rate>-<channels>-<bits>.raw.
    const QString soundDir = TestEnv::soundDir();
    QDir().mkpath(soundDir);
    {
        QFile f(soundDir + QStringLiteral("/asound.conf"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QStringLiteral("pcm.!default {\n  type file\n  slave.pcm \"mmnull\"\n  file \"%1/out-%r-%c-%b.raw\"\n"
                                   "  format \"raw\"\n}\npcm.mmnull { type null }\n")
                        .arg(soundDir).toUtf8());
    }
    qputenv("ALSA_CONFIG_PATH", (soundDir + QStringLiteral("/asound.conf")).toLocal8Bit());

#ifdef MM_TEST_NO_WIDGETS
    QCoreApplication app(argc, argv);
#else
    MApplication app(argc, argv);
#endif
    TestEnv::freshInstall();

    // A port of this program's own for the reporting service (ctest -j).
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            qputenv("MOULD_NET_PORT", QByteArray::number(probe.serverPort()));
    }

    // Tests run the program's code in their own process: a reboot is recorded only.
    SysAction::setEndProcessOnShutdown(false);

    // Absolute: tests change folders, the log stays in the first one.
    const QByteArray logDir = (TestEnv::programLogDir() + QLatin1Char('/')).toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(logDir));
    gGlog = new GLog(logDir.constData(), argv, &app);
    pMutexIO = new QMutex();
    pMutexSaveFail = new QMutex();
    FillLanStr();
#ifndef MM_TEST_NO_WIDGETS
    LoadSharedPixmaps();
#endif

    const int rc = RUN_ALL_TESTS();
    QFile::remove(config);
    QDir(soundDir).removeRecursively();
    TestEnv::removeScratch();
    return rc;
}
