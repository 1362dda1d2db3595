#include "kit/choosebox.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "kit/kitfont.h"
#include "kit/modalhook.h"
#include "kit/warnbox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

ChooseBox::ChooseBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setGeometry(BoxGeometry());
    m_YesButton = new ColorButton(Lan(122), this, ColorButtonType::Normal);
    m_NoButton = new ColorButton(Lan(123), this, ColorButtonType::Normal);
    if (IsLargeScreen()) {
        m_YesButton->setGeometry(100, height() - 150, 220, 100);
        m_NoButton->setGeometry(width() - 320, height() - 150, 220, 100);
    } else {
        m_YesButton->setGeometry(30, 105, 140, 60);
        m_NoButton->setGeometry(240, 105, 140, 60);
    }
    connect(m_YesButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_NoButton, &QPushButton::clicked, this, &QDialog::reject);
    hide();
}

void ChooseBox::setText(const QString& text)
{
    m_Text = text;
    update();
}

int ChooseBox::exec()
{
    if (const auto& answer = ModalHook::get())
        return answer(this, m_Text);
    return QDialog::exec();
}

void ChooseBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(QRect(0, 0, w, h), *gpPixmapBG);
    p.setPen(Qt::red);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), IsLargeScreen() ? 40 : 20));
    const QRect band(QPoint(0, 0), QPoint(w - 1, h / 2 - 1));
    p.save();
    p.setClipRect(band);
    p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, QString(m_Text).remove(QLatin1Char('\r')));
    p.restore();
    p.setPen(QPen(Qt::white, 5));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}

void ChooseBox::showEvent(QShowEvent* event)
{
    setGeometry(BoxGeometry());
    QDialog::showEvent(event);
}

void ChooseBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}

void ChooseBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void ChooseBox::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
