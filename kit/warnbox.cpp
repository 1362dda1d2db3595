#include "kit/warnbox.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/colorbutton.h"
#include "kit/kitfont.h"
#include "kit/modalhook.h"
#include "screens/mojuwizard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

QRect BoxGeometry()
{
    if (IsLargeScreen())
        return QRect(gShowW / 2 - 375, gShowH / 2 - 185, 750, 370);
    return QRect(gShowW / 2 - 210, gShowH / 2 - 90, 420, 180);
}

WarnBox::WarnBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setGeometry(BoxGeometry());
    // Made before the language is loaded: English until the main window relabels it.
    m_Button = new ColorButton(gaLanStr[121][1], this, ColorButtonType::Normal);
    if (IsLargeScreen())
        m_Button->setGeometry((width() - 220) / 2, height() - 150, 220, 100);
    else
        m_Button->setGeometry(140, 105, 140, 60);
    connect(m_Button, &QPushButton::clicked, this, &QDialog::accept);
}

void WarnBox::setText(const QString& text)
{
    m_Text = text;
    update();
}

int WarnBox::exec()
{
    if (const auto& answer = ModalHook::get())
        return answer(this, m_Text);
    return QDialog::exec();
}

void WarnBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(QRect(0, 0, w, h), *gpPixmapBG);
    p.setPen(Qt::red);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), IsLargeScreen() ? 40 : 20));
    const QRect band(QPoint(0, 5), QPoint(w - 1, h / 2 + 4));
    p.save();
    p.setClipRect(band);
    p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, QString(m_Text).remove(QLatin1Char('\r')));
    p.restore();
    p.setPen(QPen(Qt::white, 5));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}

void WarnBox::showEvent(QShowEvent* event)
{
    setGeometry(BoxGeometry());
    // A notice lights a dark screen.
    if (gpWin && gpWin->m_LCDOff) {
        LCDOnOff(1);
        if (gpWPara && gpWPara->m_ScreenSaveTime > 0 && gpWin->m_LCDTimer)
            gpWin->m_LCDTimer->start(gpWPara->m_ScreenSaveTime * 1000);
    }
    QDialog::showEvent(event);
}

void WarnBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}

void WarnBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void WarnBox::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
