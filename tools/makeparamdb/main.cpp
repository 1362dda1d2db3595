// makeparamdb <PARAM.db>: gives a freshly made parameter database the rows of
// the parameter record. Every key gets a row first (a save only updates rows
// that exist), then the program's own save writes a record with its initial
// values, so the installed rows are exactly what the program writes. The
// region tables get the detection rows that a first start would add, from the
// region store's own load, so a start leaves a fresh file as it is.

#include "core/cammersingleton.h"
#include "core/wizardpara.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeparamdb <PARAM.db>\n");
        return 2;
    }

    static const char* const kKeys[] = {
        "trigInDelay", "exposeTime", "adjustPlus", "sharp", "contrast", "numFailDetect", "numAllDetect",
        "isPswUsed", "password", "system1", "system2", "system3", "system4", "system5", "system6", "system7",
        "system8", "system9", "system10", "CntNet", "CntNet_UseName", "CntNet_MsgTechName", "CntNet_MsgTechNum",
        "CntNet_ProName", "CntNet_Operator"};

    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open()) {
            std::fprintf(stderr, "makeparamdb: cannot open %s\n", argv[1]);
            rc = 1;
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT count(*) FROM sysparam"))) {
                std::fprintf(stderr, "makeparamdb: %s has no table sysparam\n", argv[1]);
                rc = 1;
            } else {
                query.finish();
                WizardPara record;
                for (const char* key : kKeys)
                    record.SaveChkDBItem(query, QString::fromLatin1(key));
                record.SaveDatatoFile(query);

                for (int slot = 0; slot < 8; ++slot) {
                    auto store = std::make_unique<CammerSingleton>(slot);
                    auto masks = std::make_unique<Masks>();
                    store->LoadDatafromFile(query, masks->m);
                }

                const int keys = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
                for (int t = -1; t < 8; ++t) {
                    const QString table = t < 0 ? QStringLiteral("sysparam") : QStringLiteral("cammer%1").arg(t);
                    query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table));
                    const int rows = query.next() ? query.value(0).toInt() : 0;
                    query.finish();
                    if (rows != (t < 0 ? keys : kRoiDetects)) {
                        std::fprintf(stderr, "makeparamdb: %s holds %d rows in %s\n", argv[1], rows,
                                     qPrintable(table));
                        rc = 1;
                    }
                }
            }
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
    return rc;
}
