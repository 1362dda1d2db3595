#pragma once
// The region store of one camera slot: for each of the 8 detections up to 50
// regions (shape, parameters A, B, C, algorithm), the mould-cavity flags, and
// one NG output channel per region number shared by all detections. Stored in
// table "cammer%1" of "PARAM.db" (slot from 0). A plain value: copied and
// compared whole.

#include "platform/shapes/circle.h"
#include "platform/shapes/clustomrect.h"
#include "platform/shapes/repolygon.h"

#include <opencv2/core.hpp>

class QSqlQuery;
class QString;

constexpr int kRoiDetects = 8;
constexpr int kMaxRoi = 50;
constexpr int kCavities = 8;

struct RoiShape { enum : int { Rect = 1, Polygon = 2, Circle = 4 }; };
struct RoiAlgorithm {
    enum : int { Defect = 0, SpotDet = 1, IgnoreArea = 2, Position = 3, BlackSpotArea = 4, WhiteSpotArea = 5,
                 Similarity = 6, WhiteSpotCount = 7 };
};

class CammerSingleton
{
public:
    explicit CammerSingleton(int slot);

    // Reads the whole store from its table and builds the mask of every
    // region in use into masks[d][r] (a view passes its m_LiveMask).
    void LoadDatafromFile(QSqlQuery& query, cv::Mat (&masks)[kRoiDetects][kMaxRoi]);
    // Writes the whole store into its table, as one transaction; false (and
    // logged) when nothing was stored.
    bool SaveDatatoFile(QSqlQuery& query);

    // Every field; polygons over the vertices they hold.
    bool operator==(const CammerSingleton& o) const;
    bool operator!=(const CammerSingleton& o) const { return !(*this == o); }

    // The value of region row r of detection d as it is stored.
    QString RoiRowText(int d, int r) const;

    int m_Camera;
    int m_RoiCount[kRoiDetects];
    int m_ParamA[kRoiDetects][kMaxRoi];
    int m_ParamB[kRoiDetects][kMaxRoi];
    int m_ParamC[kRoiDetects][kMaxRoi];
    int m_Algorithm[kRoiDetects][kMaxRoi];
    ClustomRect m_Rect[kRoiDetects][kMaxRoi];
    Circle m_Circle[kRoiDetects][kMaxRoi];
    RePolygon m_Polygon[kRoiDetects][kMaxRoi];
    int m_Shape[kRoiDetects][kMaxRoi];
    int m_OutputPoint[kMaxRoi];
    int m_CavityFlags[kRoiDetects][kCavities];

private:
    // Region r of detection d as loading makes it when its row is missing or unusable.
    void SetDefaultRegion(int d, int r, cv::Mat& mask);
    bool HasTable() const { return m_Camera >= 0 && m_Camera < 8; }
    // 1 + the highest region number of detection d that has a row, 0 for none.
    static int PresentRegions(QSqlQuery& query, const QString& table, int d);
};
