// The commit of region edits: one question, a change log line per region,
// the editing copy into the store in force, its save and the retraining.

#include "screens/drawroiwidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QStringList>

namespace {

// Commits region edits: compares the editing copies with the stores in force, asks one question
// for all cameras, logs the changes and retrains. SlotSaveData is the entry and calls
// CommitChanges, which has LogChanges gather the log lines and then stores through CommitRegions.
// Cameras stored that way are flagged in m_RetrainCam, and SlotSaveData trains the flagged ones
// afterwards. An alarm raised during the question waits in m_ResetPending until the end.
QString ShapeName(int kind)
{
    return Lan(kind == RoiShape::Rect ? 74 : kind == RoiShape::Circle ? 75 : 76);
}

QString FunctionName(int alg)
{
    switch (alg) {
    case RoiAlgorithm::IgnoreArea: return Lan(17);
    case RoiAlgorithm::Position: return Lan(21);
    case RoiAlgorithm::SpotDet: return Lan(15);
    default: return Lan(25);
    }
}

// Uses the same text numbers as the detection box, so log and screen name a detection alike:
// detection 2 is text 374 for TwoColor and 479 for MultiDetect.
QString DetectLogName(int d)
{
    switch (gpWPara->m_SystemFunction) {
    case SystemFunction::TwoColor:
    case SystemFunction::Turntable: return Lan(372 + d);
    case SystemFunction::MultiDetect: return Lan(477 + d);
    default: return Lan(263 + d);
    }
}

// The spot limits as the region panel sets them: minimum grey in the low
// byte of A, maximum grey in the second byte.
int SpotMin(int a) { return a & 0xff; }
// For example A = 0xC828 holds the minimum 0x28 = 40 and the maximum 0xC8 = 200.
int SpotMax(int a) { return (a >> 8) & 0xff; }

// Compares the geometry of the edited region's shape alone; differences in the fields of the other
// shapes do not count as a move.
bool Moved(const CammerSingleton& live, const CammerSingleton& edit, int d, int i)
{
    switch (edit.m_Shape[d][i]) {
    case RoiShape::Rect: return live.m_Rect[d][i] != edit.m_Rect[d][i];
    case RoiShape::Circle: return live.m_Circle[d][i] != edit.m_Circle[d][i];
    default: return live.m_Polygon[d][i] != edit.m_Polygon[d][i];
    }
}

}  // namespace

// Collects a line per deleted, added or changed region of camera c. Regions are matched by index
// alone: with three live and two edited, index 2 is logged as deleted whichever one was removed,
// and 0 and 1 are compared in pairs. position becomes true when a Position region stands in either
// set, even an unchanged one, and makes CommitChanges call CreateShape.
void DrawROIWidget::LogChanges(int c, bool* position, QStringList* records)
{
    CammerWidget* v = m_Win->m_CammerWidget[c];
    const CammerSingleton& L = *v->m_LiveSet;
    const CammerSingleton& E = *v->m_EditSet;
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
        const QString prefix = Lan(73).arg(c + 1).arg(DetectLogName(d));
        const int nl = L.m_RoiCount[d], ne = E.m_RoiCount[d];
        for (int i = 0; i < qMax(nl, ne) && i < kMaxRoi; ++i) {
            if (i < nl && i >= ne) {
                const int alg = L.m_Algorithm[d][i];
                if (alg == RoiAlgorithm::Position)
                    *position = true;
                records->append(prefix + Lan(81).arg(ShapeName(L.m_Shape[d][i])).arg(i + 1).arg(FunctionName(alg)));
                continue;
            }
            const int A = E.m_ParamA[d][i], B = E.m_ParamB[d][i], C = E.m_ParamC[d][i];
            const int alg = E.m_Algorithm[d][i];
            if (i >= nl) {
                QString fn;
                switch (alg) {
                case RoiAlgorithm::IgnoreArea:
                    fn = Lan(17);
                    break;
                case RoiAlgorithm::Position:
                    fn = Lan(79).arg(B).arg(C).arg(A);
                    *position = true;
                    break;
                case RoiAlgorithm::SpotDet:
                    fn = Lan(77).arg(SpotMin(A)).arg(SpotMax(A)).arg(B).arg(C);
                    break;
                default:
                    fn = Lan(78).arg(B).arg(A).arg(C);
                    break;
                }
                records->append(prefix + Lan(80).arg(ShapeName(E.m_Shape[d][i])).arg(i + 1).arg(fn));
                continue;
            }
            const int la = L.m_ParamA[d][i], lb = L.m_ParamB[d][i], lc = L.m_ParamC[d][i];
            const int lalg = L.m_Algorithm[d][i];
            const bool moved = Moved(L, E, d, i);
            const QString func = lalg == alg ? Lan(84) : Lan(82) + FunctionName(lalg) + Lan(83);
            if (lalg == RoiAlgorithm::Position)
                *position = true;
            bool changed = false;
            // Gives the from-to text for a value that differs, else an empty one, and notes in
            // changed that a log line is due.
            auto part = [&](int entry, int from, int to) {
                if (from == to)
                    return QString();
                changed = true;
                return Lan(entry).arg(from).arg(to);
            };
            QString params;
            // The edited algorithm decides the labels. After a switch of algorithm the old numbers
            // appear under the new one's meanings, since A, B and C are shared by the algorithms.
            switch (alg) {
            case RoiAlgorithm::IgnoreArea:
                params = Lan(17);
                break;
            case RoiAlgorithm::Position: {
                *position = true;
                // Least match in A, speed in B, accuracy in C, as regions are added.
                const QString acc = part(90, lc, C), match = part(91, la, A), speed = part(92, lb, B);
                // The three-string arg fills its places in one pass, so a percent sign inside an
                // inserted text is not taken for a place.
                params = Lan(93).arg(acc, match, speed);
                break;
            }
            case RoiAlgorithm::SpotDet: {
                const QString a = part(85, SpotMin(la), SpotMin(A)), b = part(86, SpotMax(la), SpotMax(A));
                const QString c2 = part(87, lb, B), d2 = part(88, lc, C);
                params = Lan(89).arg(a, b, c2, d2);
                break;
            }
            default: {
                const QString a = part(94, lb, B), b = part(95, lc, C), c2 = part(96, la, A);
                params = Lan(97).arg(a, b, c2);
                break;
            }
            }
            // A change of the algorithm alone is a change too.
            if (changed || moved || lalg != alg)
                records->append(prefix + Lan(99).arg(ShapeName(E.m_Shape[d][i])).arg(i + 1).arg(func, params,
                                                         moved ? Lan(98) : QString()));
        }
    }
}

// Refusing the question changes neither set: the edits stay in the editing copy until something
// refills it.
void DrawROIWidget::CommitChanges()
{
    bool differ[8] = {};
    bool any = false;
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = m_Win->m_CammerWidget[c];
        differ[c] = v->IsComplete() && *v->m_LiveSet != *v->m_EditSet;
        any = any || differ[c];
    }
    if (!any)
        return;
    gpChooseBox->setText(Lan(72));
    // While this is set, ResetAfterCommit postpones Reset, whose FillEditCopies would otherwise
    // replace the very editing copies the question is about.
    m_Committing = true;
    const bool yes = gpChooseBox->exec() == QDialog::Accepted;
    m_Committing = false;
    if (!yes)
        return;
    const int f = gpWPara->m_SystemFunction;
    bool unsaved = false;
    for (int c = 0; c < numCamera; ++c) {
        if (!differ[c])
            continue;
        CammerWidget* v = m_Win->m_CammerWidget[c];
        bool position = false;
        QStringList records;
        // Must come before CommitRegions: its callback copies the edits over the live set, after
        // which no difference is left to log.
        LogChanges(c, &position, &records);
        const bool saved = v->CommitRegions(m_Win->m_QueryIn, [v, f] {
            *v->m_LiveSet = *v->m_EditSet;
            v->RestorMask();
            if (gpWPara->m_TwoSameParam
                && ((gpWPara->m_DetectEnable[0] && (f == SystemFunction::Standard || f == SystemFunction::AutoParts))
                    || f == SystemFunction::TwoColor || f == SystemFunction::Turntable)) {
                // Works on the new store, so the editing copy is taken from it again afterwards.
                // Otherwise the two could differ, and the next commit would ask about edits nobody
                // made.
                v->CopyPara();
                *v->m_EditSet = *v->m_LiveSet;
                v->BackMask();
            }
        });
        if (!saved) {
            // Not stored: the regions in force stay, the edits stay in the editing copy, nothing is logged.
            unsaved = true;
            continue;
        }
        for (const QString& r : records)
            m_Win->InsertRecord(r);
        m_RetrainCam[c] = true;
        if (position)
            for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
                if (gpWPara->m_DetectEnable[d])
                    v->m_Recong->CreateShape(d);
    }
    // One warning covers the failed cameras; the others are already stored, logged and flagged.
    if (unsaved) {
        gpWarnBox->setText(Lan(553));
        gpWarnBox->exec();
    }
}

// Training does not depend on the answer, because SlotTempDeleteAll flags cameras too and leaves
// their training to this call. The flag is cleared first, so a camera without m_Recong drops its
// request.
void DrawROIWidget::SlotSaveData()
{
    if (numCamera < 1)
        return;
    CommitChanges();
    for (int c = 0; c < numCamera; ++c) {
        if (!m_RetrainCam[c])
            continue;
        m_RetrainCam[c] = false;
        CammerWidget* v = m_Win->m_CammerWidget[c];
        if (!v->m_Recong)
            continue;
        for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
            if (gpWPara->m_DetectEnable[d])
                v->m_Recong->VarTrain(d);
    }
    // Comes last, since Reset refills the editing copies and switches the source. The page state
    // is tested again because the alarm may have ended in the meantime.
    if (m_ResetPending) {
        m_ResetPending = false;
        if (m_Win->m_PageState == PageState::AlarmStop)
            Reset(false);
    }
}
