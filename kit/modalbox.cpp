#include "kit/modalbox.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/geometry.h"
#include "kit/kitfont.h"
#include "kit/modalhook.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <atomic>

QRect BoxGeometry()
{
    if (IsLargeScreen())
        return QRect(gShowW / 2 - 375, gShowH / 2 - 185, 750, 370);
    return QRect(gShowW / 2 - 210, gShowH / 2 - 90, 420, 180);
}

void ComeUpOnTop(QWidget* box)
{
    // Without a window manager a window keeps its place in the stacking order
    // when it is mapped again: one first shown before the full-screen window
    // would come up under it, invisible but still modal.
    box->raise();
    box->activateWindow();
}

namespace {

std::atomic<int> sRunning{0};

}  // namespace

int ModalBox::Running()
{
    return sRunning.load();
}

ModalBox::ModalBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setGeometry(BoxGeometry());
}

void ModalBox::setText(const QString& text)
{
    m_Text = text;
    update();
}

int ModalBox::exec()
{
    if (const auto& answer = ModalHook::get())
        return answer(this, m_Text);
    // The cycle runs on while the box waits for its answer; it sees the box.
    struct Run {
        Run() { ++sRunning; }
        ~Run() { --sRunning; }
    } run;
    CycleUnlocker unlocked;
    return QDialog::exec();
}

QRect ModalBox::TextBand() const
{
    return QRect(QPoint(0, 0), QPoint(width() - 1, height() / 2 - 1));
}

void ModalBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(QRect(0, 0, w, h), *gpPixmapBG);
    p.setPen(Qt::red);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), IsLargeScreen() ? 40 : 20));
    const QRect band = TextBand();
    p.save();
    p.setClipRect(band);
    p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, QString(m_Text).remove(QLatin1Char('\r')));
    p.restore();
    p.setPen(QPen(Qt::white, 5));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}

void ModalBox::showEvent(QShowEvent* event)
{
    setGeometry(BoxGeometry());
    ComeUpOnTop(this);
    QDialog::showEvent(event);
}

void ModalBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void ModalBox::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
