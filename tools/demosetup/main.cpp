// demosetup <PARAM.db> <camera folder> <count>: for camera k of the simulated
// folder writes "cammer<k+1>2/template0.bmp" (next to PARAM.db) from its
// picture and gives detection 1 (the mould) of region table "cammer<k>" one
// Defect region over every cavity of the rendered mould.

#include "core/cammersingleton.h"
#include "core/geometry.h"
#include "tools/common/mouldpicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

namespace {

struct Masks {
    cv::Mat m[kRoiDetects][kMaxRoi];
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: demosetup <PARAM.db> <camera folder> <count>\n");
        return 2;
    }
    const QString dbFile = QString::fromLocal8Bit(argv[1]);
    const QString cams = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    const QDir install = QFileInfo(dbFile).absoluteDir();
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        db.setDatabaseName(dbFile);
        if (!db.open()) {
            std::fprintf(stderr, "demosetup: cannot open %s\n", argv[1]);
            return 1;
        }
        QSqlQuery query(db);
        for (int k = 0; k < count && k < 8; ++k) {
            const QImage pic(QStringLiteral("%1/cam%2/frame.png").arg(cams).arg(k));
            if (pic.isNull()) {
                std::fprintf(stderr, "demosetup: no picture for camera %d\n", k);
                rc = 1;
                continue;
            }
            const QImage grey = pic.convertToFormat(QImage::Format_Grayscale8);
            // The demo runs full screen at 1920 x 1080.
            gImageW = grey.width();
            gImageH = grey.height();
            gShowW = 1920;
            gShowH = 1080;
            gShowAW = static_cast<float>(gShowW) / gImageW;
            gShowAH = static_cast<float>(gShowH) / gImageH;
            const QString folder = install.filePath(QStringLiteral("cammer%1%2").arg(k + 1).arg(2));
            QDir().mkpath(folder);
            if (!ToGreyIndexed8(grey).save(folder + QStringLiteral("/template0.bmp"))) {
                std::fprintf(stderr, "demosetup: cannot write the template of camera %d\n", k);
                rc = 1;
            }
            auto store = std::make_unique<CammerSingleton>(k);
            auto masks = std::make_unique<Masks>();
            store->LoadDatafromFile(query, masks->m);
            const QVector<QRectF> cavities = MouldCavityRects(gImageW, gImageH);
            const int d = 1;
            store->m_RoiCount[d] = 0;
            for (const QRectF& c : cavities) {
                const int r = store->m_RoiCount[d]++;
                const QRect b = c.toRect().adjusted(4, 4, -4, -4);
                store->m_Algorithm[d][r] = RoiAlgorithm::Defect;
                store->m_ParamA[d][r] = 3;
                store->m_ParamB[d][r] = 25;
                store->m_ParamC[d][r] = 100;
                store->m_Shape[d][r] = RoiShape::Rect;
                store->m_Rect[d][r] = ClustomRect(qRound(b.left() * gShowAW), qRound(b.top() * gShowAH),
                                                  qRound(b.right() * gShowAW), qRound(b.bottom() * gShowAH));
                store->m_Rect[d][r].setImageRect(ScreenShapeArea());
            }
            store->SaveDatatoFile(query);
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
    return rc;
}
