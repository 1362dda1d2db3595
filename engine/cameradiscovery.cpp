#include "engine/engineglobals.h"

#include "core/coreglobals.h"
#include "screens/mojuwizard.h"

#include <QSqlQuery>
#include <QVariant>

#include <cstring>

void CheckCameraID()
{
    // Without any camera family answering: two views of 1920x1080 without capture.
    gCameraID = CameraKind::None;
    gFindCamera = 2;
    gImageW = 1920;
    gImageH = 1080;
    gOW = 0;
    gOH = 0;
    gSensorColor = 0;
}

void SaveSN(int clear)
{
    for (auto& s : gSerialNB)
        std::strcpy(s, "0");
    // With clear 0 each open camera's serial goes into its slot; the camera kinds
    // that carry a serial fill it in here (none without a camera).
    (void)clear;

    if (!gpWin)
        return;
    QSqlQuery& q = gpWin->m_QueryT;
    for (int i = 0; i < 8; ++i) {
        q.prepare(QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"));
        q.addBindValue(QString::fromLatin1(gSerialNB[i]));
        q.addBindValue(QStringLiteral("serialNB%1").arg(i));
        q.exec();
        if (i < numCamera)
            gpWin->InsertRecord(QStringLiteral("Save SN %1: %2").arg(i + 1).arg(QString::fromLatin1(gSerialNB[i])));
    }
}
