/*
 * A horizontal slider that paints its own name, value, groove, fill and thumb from shared pixmaps,
 * with two step buttons and a field for typed numbers. Buttons, typing and dragging all end in
 * setValue(), which keeps the value within the range. resizeEvent works out the bar's lengths, and
 * Fill() and PlaceThumb() turn the value into pixels for painting as well as for hit tests.
 */
#include "kit/slider.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <climits>

Slider::Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& name)
    : QAbstractSlider(parent)
{
    const bool large = IsLargeScreen();
    setOrientation(Qt::Horizontal);
    setObjectName(name);
    setMinimum(min);
    setMaximum(max);
    setPageStep(pageStep);
    // The range has to be set first, because setValue() clamps to it: under Qt's initial range of
    // 0 to 99 a value of 500 would end as 99.
    setValue(value);
    m_PlusButton = new FitButton(tr("+ 1"), this);
    m_MinusButton = new FitButton(tr("- 1"), this);
    for (ColorButton* b : {m_PlusButton, m_MinusButton}) {
        b->setFixedSize(large ? 70 : 40, large ? 41 : 28);
        b->SetRepeat();
    }
    connect(m_PlusButton, &QPushButton::clicked, this, &Slider::Add);
    connect(m_MinusButton, &QPushButton::clicked, this, &Slider::Sub);
    m_Edit = new Edit(9, this, 1);
    // Without width the field is not seen: paintEvent draws the value, and mouseReleaseEvent
    // passes taps on to the field.
    m_Edit->setGeometry(0, 0, 0, large ? 60 : 40);
    m_Edit->setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 30 : 14));
    connect(m_Edit, &QLineEdit::textChanged, this, &Slider::SetText);
}

int Slider::GrooveX() { return IsLargeScreen() ? 295 : 157; }
int Slider::ValueBoxLeft() { return IsLargeScreen() ? 135 : 69; }
int Slider::ValueBoxRight() { return IsLargeScreen() ? 214 : 108; }

void Slider::Reset(int min, int max, int pageStep, int value, const QString& name)
{
    setObjectName(name);
    setMinimum(min);
    setMaximum(max);
    setPageStep(pageStep);
    setValue(value);
    // Ends a drag begun under the old range.
    m_PressX = m_PressY = -1;
    update();
}

void Slider::Add()
{
    // Guards the addition against int overflow; the slider's own maximum is applied by setValue().
    if (value() < INT_MAX)
        setValue(value() + 1);
}

void Slider::Sub()
{
    if (value() > INT_MIN)
        setValue(value() - 1);
}

void Slider::SetText(const QString& text)
{
    // Nothing typed (the keypad empties the box when it opens) keeps the value.
    if (text.isEmpty())
        return;
    bool ok = false;
    // Text that is no unsigned number, such as -5, asks for 0, and a number above INT_MAX is cut
    // to it. setValue() then clamps: in a range of 10 to 50, typing 3 gives 10.
    const uint v = text.toUInt(&ok);
    setValue(ok ? static_cast<int>(qMin<uint>(v, INT_MAX)) : 0);
}

void Slider::resizeEvent(QResizeEvent* event)
{
    const bool large = IsLargeScreen();
    const int w = width(), h = height();
    // The bar ends 5 pixels before the plus button. On a large screen a width of 770 gives a
    // length of 400, a margin of 12 and a travel of 380.
    m_BarLen = large ? w - 370 : w - 202;
    m_BarMargin = static_cast<int>(0.03 * m_BarLen);
    m_BarTravel = static_cast<int>(0.95 * m_BarLen);
    const int by = (h - 1 - 27) / 2 - (large ? 6 : 0);
    m_MinusButton->move(large ? 220 : 114, by);
    m_PlusButton->move(large ? w - 70 : w - 40, by);
    QAbstractSlider::resizeEvent(event);
}

// The value's share of the travel: with a travel of 380 and a range of 0 to 100, the value 25
// gives 95 pixels. Equal limits would divide by zero, and before the first layout there may be no
// travel; both give 0.
int Slider::Fill() const
{
    if (maximum() == minimum() || m_BarTravel <= 0)
        return 0;
    return static_cast<int>(static_cast<float>(m_BarTravel) * static_cast<float>(value() - minimum())
                            / static_cast<float>(maximum() - minimum()));
}

// The thumb's place is not updated when the value changes, so painting and hit testing call this
// first.
void Slider::PlaceThumb()
{
    m_ThumbX = GrooveX() + m_BarMargin + Fill();
    m_ThumbY = 3;
    m_ThumbW = 10;
    m_ThumbH = height() - 6;
}

QRect Slider::CaptionRoom(int height)
{
    return QRect(0, 0, IsLargeScreen() ? 120 : 64, height);
}

QFont Slider::CaptionFont() const
{
    int points = IsLargeScreen() ? 30 : 14;
    const int room = CaptionRoom(height()).width();
    QFont f = KitFont(QStringLiteral("wqy-microhei"), points);
    // Shrinking stops at 10 even if the name is still too wide.
    while (points > 10 && QFontMetrics(f).horizontalAdvance(objectName()) > room)
        f = KitFont(QStringLiteral("wqy-microhei"), --points);
    return f;
}

void Slider::paintEvent(QPaintEvent*)
{
    const bool large = IsLargeScreen();
    const int h = height();
    QPainter p(this);
    p.setPen(Qt::green);
    p.setFont(CaptionFont());
    p.drawText(CaptionRoom(h), Qt::AlignLeft | Qt::AlignVCenter, objectName());
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 30 : 14));

    const QRect box = large ? QRect(135, 3, 80, h - 6) : QRect(69, 8, 40, h - 16);
    if (gpPixmapEdit && !gpPixmapEdit->isNull())
        p.drawPixmap(box, *gpPixmapEdit);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(value()));

    const QRect groove(GrooveX(), box.top(), m_BarLen, box.height());
    if (gpPixmapSliderd && !gpPixmapSliderd->isNull())
        p.drawPixmap(groove, *gpPixmapSliderd);
    const QRect fill(GrooveX() + m_BarMargin, large ? 11 : 16, Fill(), groove.height() - 16);
    if (gpPixmapSlideru && !gpPixmapSlideru->isNull() && fill.width() > 0)
        p.drawPixmap(fill, *gpPixmapSlideru);
    PlaceThumb();
    if (gpPixmapSlidert && !gpPixmapSlidert->isNull())
        p.drawPixmap(QRect(m_ThumbX, m_ThumbY, m_ThumbW, m_ThumbH), *gpPixmapSlidert);
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    PlaceThumb();
    const int x = event->position().toPoint().x();
    // The thumb can be caught 20 pixels to either side: at m_ThumbX = 400 it takes x from 380 to
    // 429. A press elsewhere starts no drag and leaves the value alone.
    if (x >= m_ThumbX - 20 && x <= m_ThumbX + m_ThumbW + 19) {
        m_PressX = x;
        m_PressY = event->position().toPoint().y();
    } else {
        m_PressX = m_PressY = -1;
    }
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_PressX <= 0 || m_BarTravel <= 0)
        return;
    const QPoint pos = event->position().toPoint();
    // Small moves add up until they make a whole step.
    const int d = static_cast<int>(static_cast<float>(pos.x() - m_PressX) / static_cast<float>(m_BarTravel)
                                   * static_cast<float>(maximum() - minimum()));
    // The press point stays where it was until a step is made. With a travel of 380 and a range of
    // 100, 3 pixels give 0.79, cut to 0, and 4 pixels give 1.05, one step.
    if (d == 0)
        return;
    // Added in 64 bits so that the sum cannot overflow before it is bounded.
    setValue(static_cast<int>(qBound<qint64>(qint64(INT_MIN), static_cast<qint64>(value()) + d, qint64(INT_MAX))));
    m_PressX = pos.x();
    m_PressY = pos.y();
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    m_PressX = m_PressY = -1;
    const int x = event->position().toPoint().x();
    if (x >= ValueBoxLeft() && x <= ValueBoxRight()) {
        // The field has no width to be tapped, so a tap on the drawn value box is replayed to it
        // as taking the focus and a left-button release. sendEvent returns after delivery and does
        // not take ownership, so both events can live on the stack.
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(m_Edit, &focus);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_Edit, &release);
    }
}
