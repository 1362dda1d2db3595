// The template library on the side bar: adding the shown image as a
// template, deleting the shown one, and stepping through the pictures of the
// current image source.

#include "screens/drawroiwidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "platform/vision/colorconv.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

QString TemplateFolder(int camera, int detection)
{
    return QStringLiteral("./cammer%1%2").arg(camera + 1).arg(detection + 1);
}

QString TemplateFile(int camera, int detection, int slot)
{
    return QStringLiteral("./cammer%1%2/template%3.bmp").arg(camera + 1).arg(detection + 1).arg(slot);
}

void Tell(int entry)
{
    gpWarnBox->setText(Lan(entry));
    gpWarnBox->exec();
}

bool Ask(const QString& text)
{
    gpChooseBox->setText(text);
    return gpChooseBox->exec() == QDialog::Accepted;
}

}  // namespace

int DrawROIWidget::ChooseTempSlot(CammerWidget* v, int a)
{
    const int c = v->m_CamIndex;
    if (v->m_TempCount[a] < gTempNum) {
        for (int s = 0; s < gTempNum; ++s) {
            if (!v->m_TempValid[a][s] && v->TempBuffer(a, s)) {
                v->m_TempValid[a][s] = 1;
                ++v->m_TempCount[a];
                return s;
            }
        }
        // Counted as not full without a free slot: it is full.
    }
    // Full: the oldest numbered template is recycled. Template 0 is the
    // resample image, and a name without a number or with a negative one is
    // no slot of the library: only "template<N>.bmp" with N >= 1 takes part,
    // as deleting all templates takes them.
    static const QRegularExpression numbered(QStringLiteral("^template([0-9]+)\\.bmp$"));
    QDir dir(TemplateFolder(c, a));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("template*.bmp")},
                                                   QDir::AllEntries | QDir::NoDotAndDotDot,
                                                   QDir::Time | QDir::Reversed);
    for (const QFileInfo& f : files) {
        const auto m = numbered.match(f.fileName());
        if (!m.hasMatch())
            continue;
        // Digits only: a number that does not convert is beyond any library.
        bool ok = false;
        const qlonglong n = m.captured(1).toLongLong(&ok);
        if (ok && n < 1)
            continue;
        if (!ok || n >= gTempNum) {
            // Left from a larger library.
            dir.remove(f.fileName());
            NetReport::DelTempPic(c + 1, a + 1, f.completeBaseName());
            return gTempNum - 1;
        }
        return static_cast<int>(n);
    }
    // No numbered file left on disk (removed behind the program's back).
    return gTempNum - 1;
}

void DrawROIWidget::SlotAddTemp()
{
    MoJuWizard* w = m_Win;
    const int page = w->m_PageState;
    const int source = gSource;
    const bool alarmLive = page == PageState::AlarmStop && source == ImageSource::Live;
    // 1. Only the camera that raised the alarm takes its live image, and only
    // once the door was opened when the settings ask for that.
    if (alarmLive) {
        const int cur = w->m_CurCammer;
        if (cur == numCamera || (cur >= 0 && cur < numCamera && w->m_CammerWidget[cur]->m_CameraOk)) {
            Tell(107);
            return;
        }
        if (!gisSafeDoorOpen && gpWPara->m_EnableDisarmBeforeOpen) {
            Tell(195);
            return;
        }
    }
    // 2.
    if (gTempNum < 2) {
        Tell(258);
        return;
    }
    // 3.
    if (gpWPara->m_PswProtectAddTemp && w->CheckPassword() == 0)
        return;
    // 4.
    const bool live = w->m_PageState == PageState::AlarmStop && gSource == ImageSource::Live;
    const int a = live ? w->m_CurDetect : w->m_EditDetect;
    // 5.
    if (!Ask(Lan(108)))
        return;
    // 6. The boxes ran their own event loops: the alarm may have ended or
    // begun and the source changed; the image and detection chosen above
    // belong to the page and source the operation began on.
    const int c = w->m_CurCammer;
    if (c < 0 || c >= numCamera)
        return;
    CammerWidget* v = w->m_CammerWidget[c];
    if (!v->IsComplete() || a < 0 || a >= gDNum || a >= kRoiDetects || !v->m_TempImage[a])
        return;
    const bool allowed = (w->m_PageState == PageState::AlarmStop
                          && (gSource == ImageSource::Live || gSource == ImageSource::RecentNG))
                         || (w->m_PageState == PageState::AreaAdjust && gSource == ImageSource::RecentNG);
    if (!allowed || w->m_PageState != page || gSource != source || live != alarmLive)
        return;
    const int e = w->m_EditDetect;
    const unsigned char* from = nullptr;
    if (live) {
        from = v->m_CorrectedFrame;
    } else if (e >= 0 && e < kRoiDetects && v->m_RecentNgIndex >= 0 && v->m_RecentNgIndex < 3) {
        from = v->m_RecentNg[e][v->m_RecentNgIndex];
    }
    if (!from)
        return;
    // 7.
    w->InsertRecord(Lan(109).arg(c + 1));
    // 8-10. Written as resampling writes template 0, so the view reads it back.
    const int s = ChooseTempSlot(v, a);
    std::memcpy(v->m_TempImage[a][s], from, static_cast<size_t>(gColorLen));
    const QString file = TemplateFile(c, a, s);
    SaveFrameImage(file, v->m_TempImage[a][s], gisColor != 0);
    // 11.
    NetReport::TempPic(QFileInfo(file).absoluteFilePath());
    // 12.
    if (live) {
        const int d = w->m_CurDetect;
        if (v->m_Recong)
            v->m_Recong->VarTrain(d);
        v->m_SkipDetect[a] = true;
        if (w->m_FailImageState[c][d] == FailImageState::NgHeld)
            w->m_FailImageState[c][d] = FailImageState::ReleasedAddTemplate;
        SlotReCheck();
    } else {
        m_RetrainCam[c] = true;
    }
}

void DrawROIWidget::SlotTempDeleteCur()
{
    MoJuWizard* w = m_Win;
    // 1.
    int c = w->m_CurCammer;
    if (c < 0 || c >= numCamera)
        return;
    CammerWidget* v = w->m_CammerWidget[c];
    const int e = w->m_EditDetect;
    if (!v->IsComplete() || e < 0 || e >= gDNum || e >= kRoiDetects || !v->m_TempValid[e])
        return;
    const int s = v->m_TempIndex;
    // 2.
    if (s == 0) {
        Tell(68);
        return;
    }
    if (s < 0 || s >= gTempNum || !v->m_TempValid[e][s])
        return;
    // 3. The question runs its own event loop: delete only the template it
    // asked about (slot 0 must stay, and the count must match the flags).
    if (!Ask(Lan(69)))
        return;
    if (w->m_CurCammer != c || w->m_EditDetect != e || v->m_TempIndex != s || !v->m_TempValid[e][s])
        return;
    // 4.
    v->m_TempValid[e][s] = 0;
    --v->m_TempCount[e];
    m_RetrainCam[c] = true;
    QFile::remove(TemplateFile(c, e, s));
    NetReport::DelTempPic(c + 1, e + 1, QStringLiteral("template%1.bmp").arg(s));
    // 5.
    int next = s;
    for (int i = 0; i < gTempNum; ++i) {
        next = (next + 1) % gTempNum;
        if (v->m_TempValid[e][next])
            break;
    }
    v->m_TempIndex = next;
    ShowTemplate(v, e, next);
    // 6.
    w->InsertRecord(Lan(70).arg(c + 1).arg(s + 1));
}

void DrawROIWidget::SlotTempLast()
{
    StepPicture(-1);
}

void DrawROIWidget::SlotTempNext()
{
    StepPicture(1);
}

void DrawROIWidget::StepPicture(int step)
{
    MoJuWizard* w = m_Win;
    const int c = w->m_CurCammer;
    const int e = w->m_EditDetect;
    if (c < 0 || c >= numCamera)
        return;
    CammerWidget* v = w->m_CammerWidget[c];
    if (!v->IsComplete() || v->m_TempIndex < 0 || v->m_TempIndex >= gTempNum || e < 0 || e >= gDNum
        || e >= kRoiDetects)
        return;
    auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
    switch (gSource) {
    case ImageSource::Template: {
        int s = v->m_TempIndex;
        for (int i = 0; i < gTempNum; ++i) {
            s = wrap(s + step, gTempNum);
            if (v->m_TempValid[e][s])
                break;
        }
        v->m_TempIndex = s;
        ShowTemplate(v, e, s);
        break;
    }
    case ImageSource::RecentNG: {
        const int k = std::min(v->m_RecentNgCount[e], 3);
        v->m_RecentNgIndex = k <= 0 ? 0 : wrap(v->m_RecentNgIndex + step, k);
        if (v->m_RecentNg[e][v->m_RecentNgIndex])
            std::memcpy(v->m_ShowFrame, v->m_RecentNg[e][v->m_RecentNgIndex], static_cast<size_t>(gColorLen));
        break;
    }
    case ImageSource::OKRecord:
    case ImageSource::NGRecord:
        if (m_RecordCount > 0) {
            m_RecordIndex = wrap(m_RecordIndex + step, m_RecordCount);
            LoadPic();
        }
        break;
    default:
        break;
    }
    v->update();
}

void DrawROIWidget::ShowTemplate(CammerWidget* v, int e, int s)
{
    if (!v->m_TempImage[e][s])
        return;   // no template in this slot
    std::memcpy(v->m_ShowFrame, v->m_TempImage[e][s], static_cast<size_t>(gColorLen));
    GetTempTIme(v->m_CamIndex, e, s);
    if (gisColor && v->m_GrayFrame) {
        if (gisGrayHue)
            RGBA2Gray(v->m_GrayFrame, v->m_TempImage[e][s], gImageW, gImageH);
        else
            RGBA2Hue(v->m_GrayFrame, v->m_TempImage[e][s], gImageW, gImageH);
    }
    v->update();
}
