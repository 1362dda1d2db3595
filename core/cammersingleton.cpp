/*
 * Loads, compares and saves the regions of one camera slot as text values in a table of named
 * rows. A detection row holds the region count and the cavity flags; a region row holds its
 * parameters and geometry, which RowReader must read in the order RoiRowText writes them. Loading
 * replaces missing or unusable region rows by a default and builds the masks as it goes. Saving
 * runs in one transaction, removes the rows beyond the count, and calls NetReport only after the
 * commit.
 */
#include "core/cammersingleton.h"

#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/notice.h"
#include "core/wizardpara_sql.h"
#include "platform/shapes/checkinrange.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include <glog/logging.h>
#include <limits>

namespace {

QString DetectName(int d)
{
    return QStringLiteral("detect%1").arg(d);
}

QString RoiName(int d, int r)
{
    return QStringLiteral("ROI%1-%2").arg(d).arg(r);
}

// Blank-separated decimal integers; past the end of the value every number reads as 0.
class RowReader
{
public:
    // Empty parts are skipped because RoiRowText can leave a blank at the end, which would
    // otherwise count as a word that is not a number.
    explicit RowReader(const QString& value)
        : m_Parts(value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    {
    }

    int Next()
    {
        int v = 0;
        Next(&v);
        return v;
    }

    // False when the position holds something that is not a decimal number
    // (it then reads as 0); past the end it reads 0 and is fine.
    bool Next(int* v)
    {
        *v = 0;
        if (m_Pos >= m_Parts.size())
            return true;
        bool ok = false;
        // Parsed as 64 bits so that the signed and the unsigned spelling of a 32-bit word both
        // pass: -1 and 4294967295 give the same int.
        const qlonglong n = m_Parts[m_Pos++].trimmed().toLongLong(&ok, 10);
        // As a 32-bit word, so that p of a wide ring keeps its high radius.
        if (ok)
            *v = static_cast<int>(static_cast<uint32_t>(n));
        return ok && n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<uint32_t>::max();
    }

private:
    QStringList m_Parts;
    qsizetype m_Pos = 0;
};

// The widest range of parameter B any algorithm's slider offers; beyond it a
// tolerance computed from B overflows.
constexpr int kMaxParamB = 99999;

int ClampedX(int x)
{
    CheckInRange(&x, 1, ScreenShapeArea());
    return x;
}

int ClampedY(int y)
{
    CheckInRange(&y, 0, ScreenShapeArea());
    return y;
}

}  // namespace

CammerSingleton::CammerSingleton(int slot)
    : m_Camera(slot)
{
    // The int arrays have no initial values of their own; without this, a comparison or a save
    // could read indeterminate ones.
    std::memset(m_RoiCount, 0, sizeof(m_RoiCount));
    std::memset(m_ParamA, 0, sizeof(m_ParamA));
    std::memset(m_ParamB, 0, sizeof(m_ParamB));
    std::memset(m_ParamC, 0, sizeof(m_ParamC));
    std::memset(m_Algorithm, 0, sizeof(m_Algorithm));
    std::memset(m_Shape, 0, sizeof(m_Shape));
    std::memset(m_OutputPoint, 0, sizeof(m_OutputPoint));
    std::memset(m_CavityFlags, 0, sizeof(m_CavityFlags));
}

bool CammerSingleton::operator==(const CammerSingleton& o) const
{
    // Whole arrays are compared, entries beyond m_RoiCount included, so two stores with the same
    // regions in use can still differ. memcmp suits them because int arrays have no padding.
    if (m_Camera != o.m_Camera || std::memcmp(m_RoiCount, o.m_RoiCount, sizeof(m_RoiCount)) != 0
        || std::memcmp(m_ParamA, o.m_ParamA, sizeof(m_ParamA)) != 0
        || std::memcmp(m_ParamB, o.m_ParamB, sizeof(m_ParamB)) != 0
        || std::memcmp(m_ParamC, o.m_ParamC, sizeof(m_ParamC)) != 0
        || std::memcmp(m_Algorithm, o.m_Algorithm, sizeof(m_Algorithm)) != 0
        || std::memcmp(m_Shape, o.m_Shape, sizeof(m_Shape)) != 0
        || std::memcmp(m_OutputPoint, o.m_OutputPoint, sizeof(m_OutputPoint)) != 0
        || std::memcmp(m_CavityFlags, o.m_CavityFlags, sizeof(m_CavityFlags)) != 0)
        return false;
    for (int d = 0; d < kRoiDetects; ++d)
        for (int r = 0; r < kMaxRoi; ++r)
            if (m_Rect[d][r] != o.m_Rect[d][r] || m_Circle[d][r] != o.m_Circle[d][r]
                || m_Polygon[d][r] != o.m_Polygon[d][r])
                return false;
    return true;
}

void CammerSingleton::SetDefaultRegion(int d, int r, cv::Mat& mask)
{
    m_ParamA[d][r] = 3;
    m_ParamB[d][r] = 25;
    m_ParamC[d][r] = 100;
    m_Algorithm[d][r] = RoiAlgorithm::Defect;
    m_Shape[d][r] = RoiShape::Rect;
    // Indexed by region alone: this resets the channel of region r for all detections.
    m_OutputPoint[r] = 0;
    m_Rect[d][r] = ClustomRect(50, 50, 100, 100);
    m_Rect[d][r].setImageRect(ScreenShapeArea());
    mask = m_Rect[d][r].UpdateMask();
}

QString CammerSingleton::RoiRowText(int d, int r) const
{
    // Six numbers, each followed by a blank. A default region starts with "3 25 100 0 1 0 ": A, B,
    // C, algorithm Defect, shape Rect, channel 0.
    QString v = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                    .arg(m_ParamA[d][r])
                    .arg(m_ParamB[d][r])
                    .arg(m_ParamC[d][r])
                    .arg(m_Algorithm[d][r])
                    .arg(m_Shape[d][r])
                    .arg(m_OutputPoint[r]);
    switch (m_Shape[d][r]) {
    case RoiShape::Rect: {
        const QRect& q = m_Rect[d][r].m_Rect;
        // QRect's right and bottom are inclusive, and loading rebuilds the rectangle from the same
        // two corners, so the size does not drift from save to save.
        v += QStringLiteral("0 %1 %2 %3 %4").arg(q.left()).arg(q.top()).arg(q.right()).arg(q.bottom());
        break;
    }
    case RoiShape::Circle: {
        const Circle& c = m_Circle[d][r];
        // Both radii share one number, m_Radius2 in the high 16 bits: radii 20 and 50 give 50 *
        // 65536 + 20 = 3276820. Unsigned arithmetic avoids signed overflow when m_Radius2 is 32768
        // or more; the value is then stored as negative.
        const auto p = static_cast<int32_t>(static_cast<uint32_t>(c.m_Radius2) * 65536u
                                            + static_cast<uint32_t>(c.m_Radius1));
        v += QStringLiteral("0 %1 %2 %3").arg(c.m_Center.x()).arg(c.m_Center.y()).arg(p);
        break;
    }
    case RoiShape::Polygon: {
        const RePolygon& g = m_Polygon[d][r];
        v += QString::number(g.Count()) + QLatin1Char(' ');
        for (const QPoint& pt : g.m_Points)
            v += QString::number(pt.x()) + QLatin1Char(' ') + QString::number(pt.y()) + QLatin1Char(' ');
        break;
    }
    default:
        break;   // no geometry: the value ends with the blank after the channel
    }
    return v;
}

void CammerSingleton::LoadDatafromFile(QSqlQuery& query, cv::Mat (&masks)[kRoiDetects][kMaxRoi])
{
    if (!HasTable())
        return;
    const QString table = QStringLiteral("cammer%1").arg(m_Camera);
    for (int d = 0; d < kRoiDetects; ++d) {
        bool found = false;
        const QString detect = ParamSql::Value(query, table, DetectName(d), &found);
        bool countRead = true;
        if (found) {
            RowReader in(detect);
            countRead = in.Next(&m_RoiCount[d]);
            // Flags absent from a short row read as 0: the value "3" means three regions and no
            // flag set.
            for (int k = 0; k < kCavities; ++k)
                m_CavityFlags[d][k] = in.Next();
        } else {
            m_RoiCount[d] = 0;
            // The row is created here because SaveDatatoFile only updates detection rows and does
            // not insert them.
            ParamSql::Insert(query, table, DetectName(d), QStringLiteral("0"));
        }

        // The count bounds the loop over arrays of kMaxRoi entries, so it must be valid before
        // that loop: 50 passes, 51 does not.
        if (!countRead || m_RoiCount[d] < 0 || m_RoiCount[d] > kMaxRoi) {
            Notice::Show(Lan(0));
            // The regions stored are still the operator's: they are loaded
            // (so the detection checks them), and a save keeps them.
            m_RoiCount[d] = PresentRegions(query, table, d);
            LOG(INFO) << table.toStdString() << " " << DetectName(d).toStdString() << ": region count \""
                      << detect.toStdString() << "\" unreadable; " << m_RoiCount[d] << " stored regions loaded";
        }

        for (int r = 0; r < m_RoiCount[d]; ++r) {
            const QString row = ParamSql::Value(query, table, RoiName(d, r), &found);
            if (!found) {
                // Only the object changes here; the missing row is written by the next save.
                SetDefaultRegion(d, r, masks[d][r]);
                continue;
            }
            RowReader in(row);
            m_ParamA[d][r] = in.Next();
            m_ParamB[d][r] = std::clamp(in.Next(), 0, kMaxParamB);
            m_ParamC[d][r] = in.Next();
            m_Algorithm[d][r] = in.Next();
            m_Shape[d][r] = in.Next();
            const int out = in.Next();
            // The unsigned comparison catches negatives as well: -1 becomes 4294967295 and so
            // gives 0. As detections share the channel, the last one loaded that has region r
            // decides it.
            m_OutputPoint[r] = static_cast<uint32_t>(out) > 8 ? 0 : out;
            const int n = in.Next();   // the vertex count; a fixed 0 before a rectangle or ring

            switch (m_Shape[d][r]) {
            case RoiShape::Polygon: {
                // Tested before the resize, so a damaged count cannot ask for a huge allocation.
                // The default also replaces the parameters just read.
                if (n < 1 || n > kMaxPolygonPoints) {
                    SetDefaultRegion(d, r, masks[d][r]);
                    break;
                }
                RePolygon& g = m_Polygon[d][r];
                g.m_Points.resize(static_cast<size_t>(n));
                for (QPoint& pt : g.m_Points) {
                    // x is read in a statement of its own because C++ does not fix the order in
                    // which arguments are evaluated; two reads inside one call could swap x and y.
                    const int x = ClampedX(in.Next());
                    pt = QPoint(x, ClampedY(in.Next()));
                }
                g.setImageRect(ScreenShapeArea());
                masks[d][r] = g.UpdateMask();
                break;
            }
            case RoiShape::Circle: {
                Circle& c = m_Circle[d][r];
                const int cx = ClampedX(in.Next());
                c.m_Center = QPoint(cx, ClampedY(in.Next()));
                // Undoes the packing in RoiRowText: 3276820 gives 20 from the low half and 50 from
                // the high half. The unsigned type keeps the shift from spreading a sign bit.
                const auto p = static_cast<uint32_t>(in.Next());
                c.m_Radius1 = static_cast<int>(p & 0xFFFFu);
                c.m_Radius2 = static_cast<int>(p >> 16);
                c.UpdateRect();
                c.setImageRect(ScreenShapeArea());
                masks[d][r] = c.UpdateMask();
                break;
            }
            case RoiShape::Rect: {
                ClustomRect& q = m_Rect[d][r];
                const int x1 = ClampedX(in.Next());
                const int y1 = ClampedY(in.Next());
                const int x2 = ClampedX(in.Next());
                const int y2 = ClampedY(in.Next());
                q.m_Rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
                q.setImageRect(ScreenShapeArea());
                masks[d][r] = q.UpdateMask();
                break;
            }
            default:
                masks[d][r] = cv::Mat();   // a region without geometry has no mask
                break;
            }
        }
    }
}

// Searches down from the highest number, so gaps are counted: rows 0 and 4 give 5, and the loader
// then fills regions 1 to 3 with defaults.
int CammerSingleton::PresentRegions(QSqlQuery& query, const QString& table, int d)
{
    for (int r = kMaxRoi - 1; r >= 0; --r) {
        bool found = false;
        ParamSql::Value(query, table, RoiName(d, r), &found);
        if (found)
            return r + 1;
    }
    return 0;
}

bool CammerSingleton::SaveDatatoFile(QSqlQuery& query)
{
    if (!HasTable())
        return false;
    const QString table = QStringLiteral("cammer%1").arg(m_Camera);
    ParamSql::Transaction transaction(query);
    if (!transaction.IsOpen())
        return false;   // a save without its transaction could land half-way
    // Stops the loops at the first failure, so no further statement runs on the query before its
    // error is logged.
    bool written = true;
    for (int d = 0; d < kRoiDetects && written; ++d) {
        QStringList detect{QString::number(m_RoiCount[d])};
        for (int k = 0; k < kCavities; ++k)
            detect << QString::number(m_CavityFlags[d][k]);
        written = ParamSql::Update(query, table, DetectName(d), detect.join(QLatin1Char(' ')));

        // m_RoiCount is public and may hold anything; the bound keeps the row loops inside the
        // arrays.
        const int count = qBound(0, m_RoiCount[d], kMaxRoi);
        for (int r = 0; r < count && written; ++r) {
            bool found = false;
            ParamSql::Value(query, table, RoiName(d, r), &found);
            written = found ? ParamSql::Update(query, table, RoiName(d, r), RoiRowText(d, r))
                            : ParamSql::Insert(query, table, RoiName(d, r), RoiRowText(d, r));
        }
        // With a count of 3, rows 3 to 49 go. Left in place, they would be counted by
        // PresentRegions if the stored count became unreadable.
        for (int r = count; r < kMaxRoi && written; ++r)
            written = ParamSql::Delete(query, table, RoiName(d, r));
    }
    if (!written) {
        LOG(INFO) << "save not made, the stored rows stay as they were: writing " << table.toStdString()
                  << " failed (" << query.lastError().text().toStdString() << ")";
        return false;   // rolled back
    }
    if (!transaction.Commit())
        return false;
    // After the commit, so that a save that was rolled back is not reported.
    for (int d = 0; d < kRoiDetects; ++d)
        NetReport::Regions(m_Camera, d);
    return true;
}
