/*
 * Draws the status bar along the bottom of the screen: a lamp for each input and output in use,
 * then the login state, the date and the cycle time. Lamps works out the layout from the current
 * parameters on each paint, so changed settings show at the next repaint. paintEvent then copies
 * the signal states under the cycle lock and draws from that copy, and TextX places the text after
 * the last lamp. A press on the bar logs the user out.
 */
#include "screens/iostatus.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/controlport.h"
#include "engine/engineglobals.h"
#include "kit/kitfont.h"
#include "screens/mojuwizard.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <vector>

namespace {

// hb is the bar height, w and hl the lamp's width and height. textAfter counts from the left edge
// of the last lamp, not its right: 150 with a lamp 70 wide leaves a gap of 80.
struct BarSize {
    int hb, w, hl, nameFont, nameH, textFont, baseline, textAfter, loginAdvance;
};

BarSize Size()
{
    if (gShowW > 1024)
        return {180, 70, 80, 16, 18, 35, 155, 150, 150};
    return {50, 30, 40, 10, 12, 16, 40, 40, 60};
}

}  // namespace

IOStatusWidget::IOStatusWidget(MoJuWizard* parent)
    : QWidget(parent)
{
    const BarSize z = Size();
    setGeometry(0, gShowH - z.hb, gShowW, z.hb);
}

QVector<IOStatusWidget::Lamp> IOStatusWidget::Lamps()
{
    const BarSize z = Size();
    const WizardPara& par = *gpWPara;
    const bool multi = par.m_SystemFunction == SystemFunction::MultiDetect;
    const bool twoRows = multi && gShowW > 1024;
    const int p = z.w + 5;
    int inLampY, inNameY, outLampY, outNameY;
    // Multi-detection can need more lamps than fit side by side, so a wide screen stacks inputs
    // over outputs: with hb = 180 and hl = 80 the lamps start at 10 and 95.
    if (twoRows) {
        inLampY = z.hb - 2 * z.hl - 10;
        inNameY = z.hb - z.hl - 30;
        outLampY = z.hb - z.hl - 5;
        outNameY = z.hb - 26;
    } else {
        inLampY = outLampY = z.hb - z.hl - 5;
        inNameY = outNameY = gShowW > 1024 ? z.hb - 23 : z.hb - 17;
    }

    bool input[9] = {};
    if (!multi) {
        for (int k = 0; k < 4; ++k)
            input[k] = true;
    } else {
        input[1] = true;   // the safety door
        for (int d = 0; d < 8; ++d) {
            const int k = par.m_DetectTrigIn[d];
            // Inputs from 4 up count only when the slot number reaches them: with 5 slots a
            // trigger on input 5 is drawn, one on input 6 is not. Detections sharing an input mark
            // the same entry, so it gets one lamp.
            if (k >= 0 && k <= 8 && (k < 4 || par.m_DetectSlotNum >= k))
                input[k] = true;
        }
    }

    QVector<Lamp> lamps;
    // Input 0 keeps its place when it is not drawn; input 1 is always drawn.
    int x = 7;
    for (int k = 0; k < 9; ++k) {
        if (!input[k])
            continue;
        // Later inputs close up without gaps. With p = 75 and inputs 1, 2 and 5 in use, the lamps
        // stand at 82, 157 and 232.
        if (k == 1)
            x = 7 + p;
        else if (k > 1)
            x += p;
        lamps.push_back({false, k, QRect(x, inLampY, z.w, z.hl), QRect(x, inNameY, z.w, z.nameH), gaName[k]});
    }
    const int lastInput = lamps.isEmpty() ? 7 : lamps.back().rect.x();
    x = twoRows ? 7 : lastInput + z.w + 20;
    // Four outputs are the base; in multi-detection each slot number from 4 to 8 that is reached
    // adds one, so 6 slots give 7 lamps, outputs 0 to 6.
    int outputs = 4;
    if (multi)
        for (int k = 4; k <= 8; ++k)
            if (par.m_DetectSlotNum >= k)
                outputs = k + 1;
    for (int k = 0; k < outputs; ++k) {
        // Output names follow the input names in gaName, which are 9 in multi-detection and 4
        // otherwise.
        lamps.push_back({true, k, QRect(x, outLampY, z.w, z.hl), QRect(x, outNameY, z.w, z.nameH),
                          gaName[(multi ? 9 : 4) + k]});
        x += p;
    }
    // The region NG outputs are physical outputs 5 to 8 whatever precedes them.
    if (par.m_ThimblePulseNoAlarm)
        for (int n = 0; n < 4; ++n) {
            lamps.push_back({true, 4 + n, QRect(x, outLampY, z.w, z.hl), QRect(x, outNameY, z.w, z.nameH),
                              QStringLiteral(" N %1 ").arg(n + 1)});
            x += p;
        }
    return lamps;
}

int IOStatusWidget::TextX(const QVector<Lamp>& lamps)
{
    return (lamps.isEmpty() ? 0 : lamps.back().rect.x()) + Size().textAfter;
}

QString IOStatusWidget::CycleText(int cycleTime, const QString& now)
{
    // The cycle time counts in tenths: 125 is shown as 12.5, and 45 is padded to four characters.
    return Lan(110).arg(now).arg(cycleTime / 10.0, 4, 'f', 1);
}

void IOStatusWidget::mousePressEvent(QMouseEvent* event)
{
    if (gpWin)
        gpWin->m_LoginLevel = LoginLevel::None;
    update();
    event->accept();
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    // Lamps reads the parameters without a test of its own, so nothing can be laid out before they
    // exist.
    if (!gpWPara)
        return;
    const BarSize z = Size();
    const QVector<Lamp> lamps = Lamps();
    // The I/O words and the cycle time are the cycle's: read under its lock,
    // drawn after it.
    std::vector<bool> on(static_cast<size_t>(lamps.size()));
    int cycleTime = 0;
    {
        CycleLocker lock;
        // Without a control port all lamps show as off.
        for (int i = 0; i < lamps.size(); ++i)
            on[static_cast<size_t>(i)] = gpControlIO && gpControlIO->IOState(lamps[i].output ? 1 : 0, lamps[i].index);
        cycleTime = gpWin ? gpWin->m_CycleTime : 0;
    }
    QPainter painter(this);
    // 1.
    painter.setFont(KitFont(QStringLiteral("wqy-microhei"), z.nameFont));
    // 2, 3. Lamps: the picture of the signal's state.
    for (int i = 0; i < lamps.size(); ++i) {
        const QPixmap* pic = gpPixmapOUT[on[static_cast<size_t>(i)] ? 1 : 0];
        if (pic && !pic->isNull())
            painter.drawPixmap(lamps[i].rect, *pic);
    }
    // 4. Names centred under their lamps' rows.
    painter.setPen(QColor(0, 255, 255));
    // The name rectangles overlap the lower part of the lamps, so names must be drawn after the
    // pictures.
    for (const Lamp& l : lamps)
        painter.drawText(l.nameRect, Qt::AlignCenter, l.name);
    // 5.
    painter.setFont(KitFont(QStringLiteral("wqy-microhei"), z.textFont));
    // x is where the next text starts; the login text moves it on, and without login the date and
    // cycle time take its place.
    int x = TextX(lamps);
    // 6.
    if (gpWPara->m_IsPswUsed) {
        const bool none = !gpWin || gpWin->m_LoginLevel == LoginLevel::None;
        painter.setPen(none ? Qt::red : Qt::green);
        painter.drawText(x, z.baseline, Lan(none ? 156 : 308));
        x += z.loginAdvance + 20 * gLan;
    }
    // 7.
    painter.setPen(Qt::green);
    painter.drawText(x, z.baseline,
                     CycleText(cycleTime, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"))));
}
