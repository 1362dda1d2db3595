// simcams <folder> [--count N] [--size WxH] [--serial-prefix P] [--model M]
//         [--ng K] [--fps F] [--mono]
// Writes <folder>/cam0 .. cam<N-1> for MOULD_CAMERAS: each with its serial and
// frame.png, a mould picture of its own seed; camera K (with --ng) shows a
// foreign part in a cavity (the NG picture).

#include "tools/common/mouldpicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// Replaces existing content; an empty text still creates the file, which is how --mono leaves its
// marker.
bool WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8());
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: simcams <folder> [--count N] [--size WxH] [--serial-prefix P] [--model M] "
                         "[--ng K] [--fps F] [--mono]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--")))
        return Usage();
    const QString root = args.takeFirst();
    // No camera has index -1, so without --ng none shows the foreign part.
    int count = 2, w = 1920, h = 1080, ng = -1;
    QString prefix = QStringLiteral("SIMCAM"), model, fps;
    bool mono = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Handled before the value is fetched, because this is the one option without a value.
        if (a == QLatin1String("--mono")) {
            mono = true;
            continue;
        }
        if (args.isEmpty())
            return Usage();
        const QString v = args.takeFirst();
        if (a == QLatin1String("--count"))
            count = qBound(1, v.toInt(), 8);
        else if (a == QLatin1String("--size")) {
            const QStringList wh = v.split(QLatin1Char('x'));
            if (wh.size() != 2)
                return Usage();
            w = wh[0].toInt();
            h = wh[1].toInt();
        } else if (a == QLatin1String("--serial-prefix"))
            prefix = v;
        else if (a == QLatin1String("--model"))
            model = v;
        else if (a == QLatin1String("--ng"))
            ng = v.toInt();
        else if (a == QLatin1String("--fps"))
            fps = v;
        else
            return Usage();
    }
    // Also catches sizes that are not numbers, since toInt gives 0 for them.
    if (w < 16 || h < 16)
        return Usage();

    // Stops at the first failure, leaving the folders of earlier cameras in place. A folder is
    // printed only once its files are written, so the output lists the finished ones.
    for (int k = 0; k < count; ++k) {
        const QString dir = QStringLiteral("%1/cam%2").arg(root).arg(k);
        if (!QDir().mkpath(dir))
            return 1;
        MouldPictureOptions o;
        // Seeds depend only on the index, 100 for cam0 and 101 for cam1, so adding cameras does
        // not change the seeds of the earlier ones.
        o.seed = static_cast<std::uint32_t>(100 + k);
        // Counts from zero like the folder names: --ng 1 marks cam1, whose serial ends in 2.
        o.foreignPart = k == ng;
        if (!RenderMouldPicture(w, h, o).save(dir + QStringLiteral("/frame.png")))
            return 1;
        // Serials count from one, padded to seven digits: cam0 gets SIMCAM0000001 with the default
        // prefix.
        bool ok = WriteText(dir + QStringLiteral("/serial"), QStringLiteral("%1%2").arg(prefix).arg(k + 1, 7, 10, QLatin1Char('0')));
        if (!model.isEmpty())
            ok = ok && WriteText(dir + QStringLiteral("/model"), model);
        // The rate is passed on as typed, without a number check; without the option no file is
        // written.
        if (!fps.isEmpty())
            ok = ok && WriteText(dir + QStringLiteral("/fps"), fps);
        if (mono)
            ok = ok && WriteText(dir + QStringLiteral("/mono"), QString());
        if (!ok)
            return 1;
        std::printf("%s\n", qPrintable(dir));
    }
    return 0;
}
