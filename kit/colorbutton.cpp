/*
 * Paints a push button from a shared picture for its up or down state and lays the caption over
 * it. The font size is worked out anew at each paint, so a changed language shows at the next
 * repaint.
 */
#include "kit/colorbutton.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "kit/kitfont.h"

#include <QPainter>
#include <QPixmap>

ColorButton::ColorButton(const QString& text, QWidget* parent, int type)
    : QPushButton(text, parent), m_Type(type)
{
}

void ColorButton::SetRepeat()
{
    setAutoRepeat(true);
    setAutoRepeatDelay(300);
    setAutoRepeatInterval(50);
}

int ColorButton::FontPoints() const
{
    const bool en = gLan == 1;
    // The type matters only on a large screen; on a small one both types share a size. Language 1
    // gets the smaller font.
    if (IsLargeScreen())
        return m_Type == ColorButtonType::Panel ? (en ? 30 : 33) : (en ? 22 : 27);
    return en ? 13 : 16;
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPixmap* pix = gpPixmapButton[isDown() ? 1 : 0];
    if (pix && !pix->isNull())
        p.drawPixmap(rect(), *pix);
    p.setPen(Qt::white);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), FontPoints()));
    // A caption longer than a narrow button goes on to a second line.
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text());
}
