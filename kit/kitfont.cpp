/*
 * Turns a device family name, a size and a legacy weight into one QFont, falling back to the given
 * name when KitFamily does not know it.
 */
#include "kit/kitfont.h"

QString KitFamily(const QString& deviceFamily)
{
    const QString f = deviceFamily.toLower();
    if (f == QLatin1String("wqy-microhei"))
        return QStringLiteral("WenQuanYi Micro Hei");
    if (f == QLatin1String("wenquanyi"))
        return QStringLiteral("WenQuanYi Zen Hei");
    if (f == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    return deviceFamily;
}

// Each limit is the top of its band, so the tests must stay in ascending order: 50 gives Normal,
// 51 Medium. A negative weight, the default in KitFont, gives Normal.
QFont::Weight KitWeight(int w)
{
    if (w < 0)
        return QFont::Normal;
    if (w <= 12) return QFont::Thin;
    if (w <= 25) return QFont::ExtraLight;
    if (w <= 37) return QFont::Light;
    if (w <= 50) return QFont::Normal;
    if (w <= 57) return QFont::Medium;
    if (w <= 63) return QFont::DemiBold;
    if (w <= 75) return QFont::Bold;
    if (w <= 81) return QFont::ExtraBold;
    return QFont::Black;
}

QFont KitFont(const QString& deviceFamily, int points, int legacyWeight)
{
    QFont font(KitFamily(deviceFamily));
    // QFont does not accept a pixel size of zero or less.
    font.setPixelSize(points > 0 ? points : 1);
    font.setWeight(KitWeight(legacyWeight));
    return font;
}
