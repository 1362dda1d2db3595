/*
 * Shows help pictures full screen, one at a time. The constructor loads the pages, the buttons
 * change the shared page number gHelpC and request a repaint, and paintEvent() draws the page.
 * Other code can set gHelpC too, so it is read through ShownPage(), which brings it back into
 * range.
 */
#include "settings/helpwidget.h"

#include "core/geometry.h"
#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "screens/screensglobals.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

HelpWidget::HelpWidget(QWidget* parent)
    : QWidget(parent)
{
    setGeometry(0, 0, gShowW, gShowH);

    // The button columns follow from w: at 150 they start at 10, 165, 320 and 475, at 80 they
    // start at 10, 95, 180 and 265.
    const bool large = gShowW > 1024;
    const int w = large ? 150 : 80;
    const int h = large ? 60 : 30;
    auto button = [&](int entry, int x, void (HelpWidget::*slot)()) {
        auto* b = new ColorButton(Lan(entry), this, ColorButtonType::Normal);
        b->setGeometry(x, 5, w, h);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_LastButton = button(339, 10, &HelpWidget::SlotLast);
    m_NextButton = button(340, w + 15, &HelpWidget::SlotNext);
    m_AlarmButton = button(146, 2 * w + 20, &HelpWidget::SlotAlarm);
    m_ReturnButton = button(58, 3 * w + 25, &HelpWidget::SlotReturn);

    const QString folder = gLan == 0 ? QStringLiteral("./help/") : QStringLiteral("./help-en/");
    // Sorted by name, so the file names decide the page order and which file is page kAlarmPage. A
    // missing folder gives an empty list and thus no pages.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable, QDir::Name);
    for (int i = 0; i < files.size() && i < kMaxPages; ++i)
        m_Pages[i] = new QPixmap(folder + files[i]);   // a file that is no picture gives an empty page
    // Files beyond kMaxPages are ignored. Every index below m_PageCount has a pixmap, which
    // paintEvent() relies on.
    m_PageCount = static_cast<int>(std::min<qsizetype>(files.size(), kMaxPages));
}

HelpWidget::~HelpWidget()
{
    for (QPixmap* p : m_Pages)
        delete p;
}

// Corrects gHelpC as a side effect, so callers can go on from a valid number.
int HelpWidget::ShownPage()
{
    if (m_PageCount == 0)
        return -1;
    if (gHelpC < 0 || gHelpC >= m_PageCount)
        gHelpC = 0;
    return gHelpC;
}

void HelpWidget::SlotLast()
{
    // Without pages there is nothing to step through (and nothing to divide by).
    if (m_PageCount == 0)
        return;
    // Page 0 gives -1 and wraps to the last page: with 12 pages, 11.
    gHelpC = ShownPage() - 1;
    if (gHelpC < 0)
        gHelpC = m_PageCount - 1;
    update();
}

void HelpWidget::SlotNext()
{
    if (m_PageCount == 0)
        return;
    // The remainder wraps forwards: with 12 pages, (11 + 1) % 12 is page 0.
    gHelpC = (ShownPage() + 1) % m_PageCount;
    update();
}

void HelpWidget::SlotAlarm()
{
    if (m_PageCount == 0)
        return;
    gHelpC = kAlarmPage;
    ShownPage();   // fewer pages than the alarm page: the first one
    update();
}

// gHelpC is left alone, so the next show starts at the same page unless other code changes it.
void HelpWidget::SlotReturn()
{
    hide();
}

void HelpWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int page = ShownPage();
    if (page >= 0)
        p.drawPixmap(0, 0, *m_Pages[page]);
    // Painted after the page to give the buttons a plain strip. A QRect made of two points
    // includes both, so the strips are 630 x 70 and 355 x 40.
    if (gShowW > 1024)
        p.fillRect(QRect(QPoint(0, 0), QPoint(629, 69)), Qt::gray);
    else
        p.fillRect(QRect(QPoint(0, 0), QPoint(354, 39)), Qt::gray);
}
