// Reads the generated files back the way the program does and fails the
// build when one would be refused or misread.

#include "tools/makeassets/makeassets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace {

// Stores the message and returns false, so a check can report and leave in one return statement.
// The pointer is written without a null test, so callers must pass a valid one.
bool Fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Reads fixed offsets instead of walking the RIFF chunks, so a file with an extra chunk before its
// samples is refused. The fields are filled before they are checked, so use them only after a true
// result.
bool ReadWav(const QString& path, WavFormat* f, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot read %1").arg(path));
    const QByteArray all = file.readAll();
    // Also keeps the header reads below inside the buffer, as the last one ends at byte 43.
    if (all.size() <= 44)
        return Fail(error, QStringLiteral("%1 has no samples").arg(path));
    const uchar* h = reinterpret_cast<const uchar*>(all.constData());
    f->channels = qFromLittleEndian<quint16>(h + 22);
    f->rate = static_cast<int>(qFromLittleEndian<quint32>(h + 24));
    f->blockAlign = qFromLittleEndian<quint16>(h + 32);
    f->bits = qFromLittleEndian<quint16>(h + 34);
    const quint32 data = qFromLittleEndian<quint32>(h + 40);
    // The declared data size must cover the rest of the file exactly: a 1044-byte file has to say
    // 1000, so truncated samples or trailing chunks fail.
    if (all.mid(0, 4) != "RIFF" || all.mid(8, 4) != "WAVE" || all.mid(36, 4) != "data" ||
        data != static_cast<quint32>(all.size() - 44))
        return Fail(error, QStringLiteral("%1: samples must follow a 44-byte header").arg(path));
    if (f->bits != 16 || f->blockAlign != f->channels * 2)
        return Fail(error, QStringLiteral("%1: not 16-bit PCM").arg(path));
    return true;
}

}  // namespace

// Stops at the first problem, so the error text describes just that one.
bool CheckStage(const QString& stage, QString* error)
{
    const char* pictures[] = {"logo.bmp",    "background.png", "title.png",   "line.png",    "edit.png",
                              "slideru.png", "sliderd.png",    "slidert.png", "buttonu.png", "buttond.png",
                              "OUT1.png",    "OUT0.png",       "check.png",   "right.png",   "left.png",
                              "logo2.png"};
    for (const char* name : pictures) {
        const QString path = stage + QStringLiteral("/images/") + QLatin1String(name);
        // A missing file and an undecodable one both give a null image.
        if (QImage(path).isNull())
            return Fail(error, QStringLiteral("%1 does not load").arg(path));
    }

    WavFormat alarm;
    WavFormat volume;
    if (!ReadWav(stage + QStringLiteral("/alarm.wav"), &alarm, error) ||
        !ReadWav(stage + QStringLiteral("/volume.wav"), &volume, error))
        return false;
    // A playback thread that is still open on the device plays a new file in
    // the format it started with.
    if (alarm.channels != volume.channels || alarm.rate != volume.rate || alarm.bits != volume.bits)
        return Fail(error, QStringLiteral("alarm.wav and volume.wav differ in format"));

    // The templates are taken only when they read back as 8 bits per pixel
    // of the frame size, pixel bytes straight in rows of the width.
    for (int i = 0; i < 5; ++i) {
        const QString path = stage + QStringLiteral("/cammer11/template%1.bmp").arg(i);
        const QImage img(path);
        if (img.width() != 1920 || img.height() != 1080 || img.depth() != 8 || img.format() != QImage::Format_Indexed8 ||
            !img.isGrayscale() || img.bytesPerLine() != 1920)
            return Fail(error, QStringLiteral("%1 is not a 1920x1080 8-bit grey picture").arg(path));
        // 14 + 40 + 1024 + 2073600 = 2074678 bytes: file header, info header, full palette and
        // uncompressed pixels. Decoding would hide a longer header or compression, so the size on
        // disk is tested too.
        if (QFile(path).size() != 14 + 40 + 256 * 4 + 1920 * 1080)
            return Fail(error, QStringLiteral("%1 has an unexpected layout").arg(path));
    }

    // Both lists are sorted by name, so they can be compared entry by entry. A missing folder
    // gives an empty list, which the minimum of 7 refuses.
    const QStringList zh = QDir(stage + QStringLiteral("/help")).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    const QStringList en =
        QDir(stage + QStringLiteral("/help-en")).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (zh.size() < 7 || zh.size() > 50 || zh != en)
        return Fail(error, QStringLiteral("the help pages of both languages must match, 7 to 50 of them"));
    if (!QDir(stage + QStringLiteral("/cnt_net")).exists())
        return Fail(error, QStringLiteral("cnt_net is missing"));
    return true;
}
