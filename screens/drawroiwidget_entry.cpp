// Entering the side bar, the image source, camera and detection choices, the
// stored-picture list, and deleting every template but the first.

#include "screens/drawroiwidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/colorbutton.h"
#include "kit/choosebox.h"
#include "kit/combobox.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "platform/vision/colorconv.h"
#include "screens/cammerwidget.h"
#include "screens/iostatus.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QDir>
#include <QRegularExpression>

#include <cstring>

namespace {

// Brings up the side bar, for area work or an alarm, and switches its image source, camera and
// detection. Reset fills the editing copies, picks a detection and selects the source;
// SlotChangeSource then resets the views, loads the source's first picture and lays out the page.
// Camera and detection changes end in that slot too, so m_CurCammer and m_EditDetect must be set
// before it runs. The slots also call each other through the boxes' signals, which come only when
// an index really changes.
void CopyLiveToEdit()
{
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = gpWin->m_CammerWidget[c];
        if (!v->IsComplete())
            continue;
        *v->m_EditSet = *v->m_LiveSet;
        v->BackMask();
    }
}

}  // namespace

// Unsaved edits of one camera, held in m_Parked from an alarm until the area page opens again. The
// live set beside them tells whether regions were committed in between.
struct DrawROIWidget::ParkedEdits {
    CammerSingleton live;   // the store in force when the edits were parked
    CammerSingleton edit;
    cv::Mat masks[kRoiDetects][kMaxRoi];
};

// An alarm that interrupts the area page parks the edits and refills the copy from the store; the
// next area page takes them back if the store is unchanged. Example: the store holds 2 regions,
// the edit 3. The alarm page starts from 2, and the area page returns to 3 unless a change was
// committed meanwhile.
bool DrawROIWidget::FillEditCopies(bool alarm)
{
    bool kept = false;
    for (int c = 0; c < numCamera && c < 8; ++c) {
        CammerWidget* v = m_Win->m_CammerWidget[c];
        if (!v->IsComplete())
            continue;
        std::shared_ptr<ParkedEdits>& parked = m_Parked[c];
        // m_AreaOpen limits parking to edits made on the area page, and !parked keeps a further
        // alarm from overwriting edits that still wait.
        if (alarm && m_AreaOpen && !parked && *v->m_EditSet != *v->m_LiveSet) {
            parked = std::make_shared<ParkedEdits>(ParkedEdits{*v->m_LiveSet, *v->m_EditSet, {}});
            for (int d = 0; d < kRoiDetects; ++d)
                for (int r = 0; r < kMaxRoi; ++r)
                    parked->masks[d][r] = v->m_EditMask[d][r];
        } else if (!alarm && parked) {
            // Regions committed meanwhile (on the alarm page) win over the old edits.
            if (parked->live == *v->m_LiveSet) {
                *v->m_EditSet = parked->edit;
                for (int d = 0; d < kRoiDetects; ++d)
                    for (int r = 0; r < kMaxRoi; ++r)
                        v->m_EditMask[d][r] = parked->masks[d][r];
                kept = true;
                parked.reset();
                // Skips the refill below, which would overwrite the edits just restored.
                continue;
            }
            parked.reset();
        }
        *v->m_EditSet = *v->m_LiveSet;
        v->BackMask();
    }
    m_AreaOpen = !alarm;
    return kept;
}

// The argument is unused; the page state decides. During an alarm the current detection is kept,
// otherwise it is moved to one that fits the system function, the mold side and the enabled
// detections.
void DrawROIWidget::Reset(bool)
{
    gDrawHint = 0;
    m_Hidden = false;
    m_Op = 0;
    // Edits brought back are fresh: the template source must not refill them.
    m_EditStale = !FillEditCopies(m_Win->m_PageState == PageState::AlarmStop);

    int e = m_Win->m_CurDetect;
    if (m_Win->m_PageState != PageState::AlarmStop) {
        const WizardPara& p = *gpWPara;
        switch (p.m_SystemFunction) {
        case SystemFunction::Standard:
        case SystemFunction::AutoParts:
            if (!p.m_DetectEnable[0])
                e = 1;
            else if (p.m_TwoSameParam)
                e = 0;
            break;
        case SystemFunction::MultiDetect:
            if (e == 0 && !p.m_DetectEnable[0])
                e = 1;
            break;
        default:
            // Detections 0 and 1 belong to the left side, 2 and 3 to the right. Example: e = 3
            // with m_TwoSameParam and RightMold drops to 1, is raised to 2, and becomes 3 again if
            // m_DetectEnable[0] is off.
            if (e <= 1 && p.m_MoldSide == MoldSide::RightMold)
                e = 2;
            else if (e >= 2) {
                if (p.m_TwoSameParam) {
                    e -= 2;
                    if (p.m_MoldSide == MoldSide::RightMold && e <= 1)
                        e = 2;
                    if (p.m_MoldSide == MoldSide::LeftMold && e > 1)
                        e -= 2;
                } else if (p.m_MoldSide == MoldSide::LeftMold) {
                    e -= 2;
                }
            }
            if (e % 2 == 0 && !p.m_DetectEnable[0])
                e += 1;
            if (e < 0 || e >= gDNum)
                e = 0;
            break;
        }
    }
    m_Win->m_EditDetect = e;
    // The signal alone would not set m_EditDetect: none is sent for an unchanged index, and
    // SlotChangeDetect returns at once while the source is Live or None.
    if (e < m_DetectCombo->count())
        m_DetectCombo->setCurrentIndex(e);

    const int want = m_Win->m_PageState == PageState::AlarmStop ? ImageSource::Live : ImageSource::Template;
    // An unchanged index sends no signal, so the slot is called directly; otherwise the page would
    // keep the state of the last visit.
    if (m_SourceCombo->currentIndex() == want)
        SlotChangeSource(want);
    else
        m_SourceCombo->setCurrentIndex(want);
    show();
    raise();
}

void DrawROIWidget::ResetAfterCommit()
{
    // The commit's question runs its own event loop: an alarm raised inside
    // it enters the bar when the answer has been taken.
    if (m_Committing) {
        m_ResetPending = true;
        return;
    }
    Reset(false);
}

// Also serves as the refresh after a camera or detection change, called with the current gSource,
// so its steps must bear repeating.
void DrawROIWidget::SlotChangeSource(int s)
{
    gSource = s;
    m_Hidden = false;
    m_Win->m_CopyArea = false;
    const bool alarm = m_Win->m_PageState == PageState::AlarmStop;
    if (alarm) {
        if (s == ImageSource::Template && m_Win->CheckPassword() == 0)
            return;
        // For Template this is reached after the password check; choosing a source other than Live
        // during an alarm sets the Alarm output to 0.
        if (s != ImageSource::Live) {
            gpControlIO->IOSetOut(OutputIndex::Alarm, 0);
            gpControlIO->IOFlashOut();
        }
    }
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = m_Win->m_CammerWidget[c];
        v->m_TempIndex = 0;
        v->DeselectROI();
        v->ShowHideROIPara();
    }
    int& cur = m_Win->m_CurCammer;
    // The index numCamera, the joint view, is valid in Live alone. With two cameras, 2 is kept for
    // Live and replaced by 0 for the other sources, which show one camera's pictures.
    if (!(cur >= 0 && (cur < numCamera || (cur == numCamera && s == ImageSource::Live)))) {
        cur = 0;
        m_Win->ChangeCammer();
    }
    if (m_CameraCombo->currentIndex() != cur && cur < m_CameraCombo->count()) {
        m_CameraCombo->setCurrentIndex(cur);   // runs this once more through SlotChangeCamera
        return;
    }
    if (gpWPara->m_ShowMoldNo)
        for (int c = 0; c < numCamera; ++c) {
            if (s == ImageSource::Template)
                m_Win->m_CammerWidget[c]->SetCheckBoxState(1);
            m_Win->m_CammerWidget[c]->ShowHideCheckBox(s == ImageSource::Template);
        }
    // The status bar would cover the lower part of a template being edited.
    if (m_Win->m_IOStatusWidget)
        m_Win->m_IOStatusWidget->setVisible(s != ImageSource::Template);

    CammerWidget* v = ShownView();
    const int E = m_Win->m_EditDetect;
    switch (s) {
    case ImageSource::Template:
        m_PolygonButton->setText(Lan(53));
        m_Win->m_DrawMode = DrawMode::None;
        // Done once after Reset, so coming back to Template later keeps the edits made since.
        if (m_EditStale) {
            m_EditStale = false;
            CopyLiveToEdit();
        }
        if (v && v->IsComplete() && E >= 0 && E < kRoiDetects && v->m_TempImage[E]) {
            std::memcpy(v->m_ShowFrame, v->m_TempImage[E][v->m_TempIndex], static_cast<size_t>(gColorLen));
            GetTempTIme(v->m_CamIndex, E, v->m_TempIndex);
            if (gisColor) {
                if (gisGrayHue)
                    RGBA2Gray(v->m_GrayFrame, v->m_TempImage[E][v->m_TempIndex], gImageW, gImageH);
                else
                    RGBA2Hue(v->m_GrayFrame, v->m_TempImage[E][v->m_TempIndex], gImageW, gImageH);
            }
            v->update();
        }
        break;
    case ImageSource::Live:
        if (alarm)
            for (int c = 0; c < numCamera; ++c)
                m_Win->m_CammerWidget[c]->m_AlarmShow = AlarmShow::Off;
        break;
    case ImageSource::RecentNG:
        if (v && v->IsComplete() && E >= 0 && E < kRoiDetects && v->m_RecentNg[E][0]) {
            v->m_RecentNgIndex = 0;
            std::memcpy(v->m_ShowFrame, v->m_RecentNg[E][0], static_cast<size_t>(gColorLen));
            v->update();
        }
        break;
    case ImageSource::OKRecord:
    case ImageSource::NGRecord:
        m_RecordIndex = 0;
        m_RecordKind = s == ImageSource::OKRecord ? 1 : 0;
        LoadPic();
        if (v)
            v->update();
        break;
    default:
        break;
    }
    SlotChangePage();
}

// An index past the cameras means the joint view in Live, otherwise the last camera. With two
// cameras, entry 2 gives 2 in Live but 1 in Template, where SlotChangeSource then moves the box to
// 1 as well.
void DrawROIWidget::SlotChangeCamera(int i)
{
    if (i < 0)
        return;
    if (i >= numCamera)
        i = gSource == ImageSource::Live ? numCamera : numCamera - 1;
    m_Win->m_CurCammer = i;
    if (m_Win->m_PageState == PageState::AreaAdjust && gpWPara->m_ShowMoldNo && i < numCamera)
        m_Win->m_CammerWidget[i]->ShowHideCheckBox(true);
    m_Win->ChangeCammer();
    SlotChangeSource(gSource);
}

void DrawROIWidget::SlotChangeDetect(int d)
{
    if (!ShownView() || gSource == ImageSource::Live || gSource == ImageSource::None || d < 0)
        return;
    m_Win->m_CopyArea = false;
    const int f = gpWPara->m_SystemFunction;
    const bool two = f == SystemFunction::TwoColor || f == SystemFunction::Turntable;
    const bool product = two ? d % 2 == 0 : d == 0;
    if (product && !gpWPara->m_EnableProdDetect) {
        gpWarnBox->setText(Lan(118));
        gpWarnBox->exec();
        // Index 1 is not a product detection in either layout, so the run of this slot that the
        // signal starts passes the test.
        m_DetectCombo->setCurrentIndex(1);
        return;
    }
    // The conditions are those for CopyPara in CommitChanges, narrowed to the detections with
    // !product or d > 1. The flag is set before the box opens, so the note is not repeated.
    if (!m_NoteShown && gpWPara->m_TwoSameParam && gSource == ImageSource::Template) {
        const bool note119 = !product && gpWPara->m_DetectEnable[0]
                             && (f == SystemFunction::Standard || f == SystemFunction::AutoParts);
        const bool note371 = two && d > 1;
        if (note119 || note371) {
            m_NoteShown = true;
            gpWarnBox->setText(Lan(note119 ? 119 : 371));
            gpWarnBox->exec();
        }
    }
    // Fetched again because the warning box above runs an event loop, during which the shown
    // camera may change.
    if (CammerWidget* v = ShownView())
        v->DeselectROI();
    m_Win->m_EditDetect = d;
    SlotChangeSource(gSource);
    // A detection without regions may get one generated.
    CammerWidget* v = ShownView();
    if (v && v->IsComplete() && d < kRoiDetects && v->m_EditSet->m_RoiCount[d] == 0 && gpWPara->m_AutoGenerateArea) {
        gpChooseBox->setText(Lan(354));
        // The question runs its own event loop: the camera and source must still allow it.
        if (gpChooseBox->exec() == QDialog::Accepted && ShownView() == v && gSource != ImageSource::Live
            && gSource != ImageSource::None && m_Win->m_EditDetect == d)
            m_Win->AutogenerationRegion(d);
    }
    if (m_Win->m_PageState == PageState::AreaAdjust && (v = ShownView()) != nullptr)
        v->SetCheckBoxState(1);
}

// Lists the folder anew on each call, since records may come and go. QDir::Time sorts newest
// first, so index 0 is the latest picture, and an index past the end falls back to the oldest:
// with 5 files, 7 becomes 4.
void DrawROIWidget::LoadPic()
{
    m_RecordCam = m_CameraCombo->currentIndex();
    m_RecordDetect = m_DetectCombo->currentIndex();
    // The joint view's entry is no camera index, so it falls back to camera 0, as does -1.
    if (m_RecordCam < 0 || m_RecordCam >= numCamera)
        m_RecordCam = 0;
    if (m_RecordDetect < 0 || m_RecordDetect >= gDNum)
        m_RecordDetect = 0;
    QDir dir = m_Win->m_AlarmImageDir[m_RecordCam][m_RecordDetect][m_RecordKind];
    const QFileInfoList list = dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Time);
    m_RecordCount = static_cast<int>(list.size());
    if (list.isEmpty()) {
        m_RecordIndex = 0;
        m_RecordName.clear();
        return;
    }
    if (m_RecordIndex > m_RecordCount - 1)
        m_RecordIndex = m_RecordCount - 1;
    const QFileInfo& e = list[m_RecordIndex];
    m_RecordName = e.fileName();
    if (m_RecordName.endsWith(QLatin1String(".jpg")))
        m_RecordName.chop(4);
    m_RecordImage = QImage(e.absoluteFilePath());
}

// Reduces the template libraries to slot 0, in memory and on disk. Nothing is trained here: the
// cameras are flagged, and the next SlotSaveData trains them.
void DrawROIWidget::SlotTempDeleteAll()
{
    // Only the numbered templates go: "template0.bmp" stays whatever else the
    // folder holds, and foreign files are left alone.
    static const QRegularExpression numbered(QStringLiteral("^template([0-9]+)\\.bmp$"));
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = m_Win->m_CammerWidget[c];
        for (int g = 0; g < gDNum && g < kRoiDetects; ++g) {
            if (v->m_TempValid[g]) {
                v->m_TempCount[g] = 1;
                for (int s = 1; s < gTempNum; ++s)
                    v->m_TempValid[g][s] = 0;
            }
            v->m_TempIndex = 0;
            m_RetrainCam[v->m_CamIndex] = true;
            QDir dir(QStringLiteral("./cammer%1%2").arg(v->m_CamIndex + 1).arg(g + 1));
            for (const QString& name : dir.entryList({QStringLiteral("template*")}, QDir::Files, QDir::Name)) {
                const auto m = numbered.match(name);
                // template12.bmp gives 12 and is removed; template0.bmp and template00.bmp give 0
                // and stay. A number too large for toLongLong also gives 0, so that file is kept.
                if (!m.hasMatch() || m.captured(1).toLongLong() < 1)
                    continue;
                dir.remove(name);
                NetReport::DelTempPic(v->m_CamIndex + 1, g + 1, name);
            }
        }
    }
    m_Win->InsertRecord(Lan(71));
}
