// demosetup <PARAM.db> <camera folder> <count>: for camera k of the simulated
// folder writes "cammer<k+1>2/template0.bmp" (next to PARAM.db) from its
// picture and gives detection 1 (the mould) of region table "cammer<k>" one
// Defect region over every cavity of the rendered mould.
// demosetup --network <sandbox> <received bytes>: the sandbox's kernel files
// of one wired card "eth0" (its counters, its MAC, its configuration), so the
// network page, the MAC lines and the port state have a card to show; run
// again with more bytes, the port reads as active.

#include "core/cammersingleton.h"
#include "core/geometry.h"
#include "tools/common/mouldpicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Masks {
    cv::Mat m[kRoiDetects][kMaxRoi];
};

bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return f.commit();
}

int DemoNetwork(const QString& sandbox, qint64 rx)
{
    const QByteArray n = QByteArray::number(rx), packets = QByteArray::number(rx / 1000);
    const QByteArray dev =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
        "    lo:    4096      40    0    0    0     0          0         0     4096      40    0    0    0     0       0          0\n"
        "  eth0: " + n + " " + packets + "    0    0    0     0          0         0 " + n + " " + packets
        + "    0    0    0     0       0          0\n";
    bool ok = WriteFile(sandbox + QStringLiteral("/proc/net/dev"), dev);
    ok = WriteFile(sandbox + QStringLiteral("/sys/class/net/lo/address"), "00:00:00:00:00:00\n") && ok;
    // A locally administered address: no real maker's.
    ok = WriteFile(sandbox + QStringLiteral("/sys/class/net/eth0/address"), "02:4d:4d:00:00:01\n") && ok;
    // The card's configuration as the device keeps it; a confirmed network page replaces it.
    const QString interfaces = sandbox + QStringLiteral("/etc/network/interfaces");
    if (!QFileInfo::exists(interfaces))
        ok = WriteFile(interfaces, "auto lo\niface lo inet loopback\n\n"
                                   "auto eth0\niface eth0 inet static\naddress 192.168.0.5\nnetmask 255.255.255.0\n"
                                   "gateway 192.168.0.1\n") && ok;
    if (!ok)
        std::fprintf(stderr, "demosetup: cannot write the network files under %s\n", qPrintable(sandbox));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--network") == 0)
        return DemoNetwork(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    if (argc != 4) {
        std::fprintf(stderr, "usage: demosetup <PARAM.db> <camera folder> <count>\n"
                             "       demosetup --network <sandbox> <received bytes>\n");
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
