// Build-time generator of the installation folder's pictures, sounds, help
// pages and demonstration frames:
//   makeassets --stage <folder> --help-src <folder>
// Runs on the offscreen platform; fonts come from the system.

#include "tools/makeassets/makeassets.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString stage;
    QString helpSrc;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--stage"))
            stage = args[++i];
        else if (args[i] == QLatin1String("--help-src"))
            helpSrc = args[++i];
    }
    if (stage.isEmpty() || helpSrc.isEmpty()) {
        std::fprintf(stderr, "usage: makeassets --stage <folder> --help-src <folder>\n");
        return 2;
    }

    // Without the device's fonts the pages would be laid out in a fallback
    // font and no longer match the screen.
    for (const char* family : {"WenQuanYi Micro Hei", "Liberation Sans"}) {
        if (!QFontDatabase::families().contains(QLatin1String(family))) {
            std::fprintf(stderr, "makeassets: font \"%s\" is not installed\n", family);
            return 1;
        }
    }

    QString error;
    bool ok = QDir().mkpath(stage);
    ok = ok && WriteUiPictures(stage + QStringLiteral("/images"), &error);
    ok = ok && WriteSounds(stage, &error);
    ok = ok && WriteDemoTemplates(stage + QStringLiteral("/cammer11"), &error);
    ok = ok && WriteHelpPages(helpSrc, stage, &error);
    if (ok) {
        // The local network client's folder; the program and the client put
        // their files there.
        const QString net = stage + QStringLiteral("/cnt_net");
        QFile keep(net + QStringLiteral("/.keep"));
        ok = QDir().mkpath(net) && (keep.exists() || keep.open(QIODevice::WriteOnly));
        if (!ok)
            error = QStringLiteral("cannot make %1").arg(net);
    }
    ok = ok && CheckStage(stage, &error);
    if (!ok) {
        std::fprintf(stderr, "makeassets: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
