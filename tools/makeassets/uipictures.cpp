// The pictures of "images/". Every one of them is drawn scaled over a widget
// part, mostly with nearest-pixel scaling, so each is made at about the size
// it is shown at most and carries no detail thinner than a few pixels.

#include "tools/makeassets/makeassets.h"
#include "tools/makeassets/theme.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

bool Save(const QImage& img, const QString& dir, const QString& name, QString* error)
{
    const QString path = dir + QLatin1Char('/') + name;
    const QImage out = img.format() == QImage::Format_ARGB32_Premultiplied
                           ? img.convertToFormat(QImage::Format_ARGB32)
                           : img;
    if (!out.save(path)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

QImage Button(bool pressed)
{
    // The size of the message boxes' buttons, the largest ones drawn.
    QImage img = Canvas(240, 100);
    QPainter p(&img);
    theme::PaintButton(p, QRectF(0, 0, 240, 100), pressed);
    return img;
}

QImage Background()
{
    QImage img(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    theme::PaintPanel(p, QRectF(0, 0, 1280, 720));
    p.end();
    // Grain against banding; random, so scaling makes no pattern of it.
    theme::AddGrain(img, 2, 7);
    return img;
}

QImage Title()
{
    QImage img(1200, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    theme::PaintTitleBar(p, QRectF(0, 0, 1200, 50));
    return img;
}

QImage Line()
{
    // Heading separator: a lit rule fading out to the right, with a shadow
    // row under it. Always drawn 5 pixels high, so it is made at that height.
    QImage img = Canvas(870, 5);
    QPainter p(&img);
    auto row = [&](int y, const QColor& c, int a0, int a1) {
        QLinearGradient g(0, 0, 870, 0);
        QColor c0 = c;
        c0.setAlpha(a0);
        QColor c1 = c;
        c1.setAlpha(a1);
        g.setColorAt(0.0, c0);
        g.setColorAt(0.55, QColor(c.red(), c.green(), c.blue(), (a0 + a1) / 2));
        g.setColorAt(1.0, c1);
        p.fillRect(QRectF(0, y, 870, 1), g);
    };
    row(0, QColor(170, 230, 255), 200, 0);
    row(1, theme::kAccent, 255, 10);
    row(2, theme::kAccent, 255, 10);
    row(3, theme::kAccentDeep, 190, 0);
    row(4, QColor(0, 0, 0), 120, 0);
    return img;
}

QImage Edit()
{
    QImage img = Canvas(80, 50);
    QPainter p(&img);
    theme::PaintField(p, QRectF(0, 0, 80, 50));
    return img;
}

QImage Groove()
{
    QImage img = Canvas(400, 50);
    QPainter p(&img);
    theme::PaintGroove(p, QRectF(0, 0, 400, 50));
    return img;
}

QImage Fill()
{
    QImage img = Canvas(200, 34);
    QPainter p(&img);
    theme::PaintFill(p, QRectF(0, 0, 200, 34));
    return img;
}

QImage Thumb()
{
    // The thumb is always 10 pixels wide.
    QImage img = Canvas(10, 60);
    QPainter p(&img);
    theme::PaintThumb(p, QRectF(0, 0, 10, 60));
    return img;
}

QImage Lamp(bool lit)
{
    // The large bar's lamp size; the small bar halves it.
    QImage img = Canvas(70, 80);
    QPainter p(&img);
    theme::PaintLamp(p, QRectF(0, 0, 70, 80), lit);
    return img;
}

QImage Check()
{
    // Shown at 32 pixels on large screens and 16 on small ones.
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    theme::PaintCheck(p, QRectF(0.5, 0.5, 31, 31));
    return img;
}

QImage Arrow(int dir)
{
    // Arrow buttons of the date and time fields: 60 pixels square at most.
    QImage img = Canvas(60, 60);
    QPainter p(&img);
    theme::PaintArrowButton(p, QRectF(1, 1, 58, 58), dir);
    return img;
}

}  // namespace

bool WriteUiPictures(const QString& imagesDir, QString* error)
{
    if (!QDir().mkpath(imagesDir)) {
        *error = QStringLiteral("cannot make %1").arg(imagesDir);
        return false;
    }
    // The lamp pictures are indexed by the signal state: [0] "OUT1.png" for
    // an inactive signal, [1] "OUT0.png" for an active one.
    const QImage logo = theme::MakeLogo(600, 160, false, true).convertToFormat(QImage::Format_RGB32);
    return Save(logo, imagesDir, QStringLiteral("logo.bmp"), error) &&
           Save(theme::MakeLogo(460, 220, true, false), imagesDir, QStringLiteral("logo2.png"), error) &&
           Save(Background(), imagesDir, QStringLiteral("background.png"), error) &&
           Save(Title(), imagesDir, QStringLiteral("title.png"), error) &&
           Save(Line(), imagesDir, QStringLiteral("line.png"), error) &&
           Save(Edit(), imagesDir, QStringLiteral("edit.png"), error) &&
           Save(Fill(), imagesDir, QStringLiteral("slideru.png"), error) &&
           Save(Groove(), imagesDir, QStringLiteral("sliderd.png"), error) &&
           Save(Thumb(), imagesDir, QStringLiteral("slidert.png"), error) &&
           Save(Button(false), imagesDir, QStringLiteral("buttonu.png"), error) &&
           Save(Button(true), imagesDir, QStringLiteral("buttond.png"), error) &&
           Save(Lamp(false), imagesDir, QStringLiteral("OUT1.png"), error) &&
           Save(Lamp(true), imagesDir, QStringLiteral("OUT0.png"), error) &&
           Save(Check(), imagesDir, QStringLiteral("check.png"), error) &&
           Save(Arrow(1), imagesDir, QStringLiteral("right.png"), error) &&
           Save(Arrow(-1), imagesDir, QStringLiteral("left.png"), error);
}
