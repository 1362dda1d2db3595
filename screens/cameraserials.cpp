// The serials of the views' cameras, kept for the slot order of the next start.
#include "screens/screensglobals.h"

#include "core/coreglobals.h"
#include "engine/cameraglobals.h"
#include "engine/engineglobals.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QSqlQuery>

#include <cstring>

// Zero for clear stores the serials of the open cameras; any other value resets the stored ones to
// "0".
void SaveSN(int clear)
{
    // Reset first, so a slot without an open camera cannot keep an old serial. This happens even
    // without a main window.
    for (auto& s : gSerialNB)
        std::strcpy(s, "0");
    if (!gpWin)
        return;
    if (clear == 0) {
        for (int i = 0; i < numCamera && i < 8; ++i) {
            CammerWidget* v = gpWin->m_CammerWidget[i];
            const int slot = gCamNO[i];
            // Serials are filed by slot, not by view: with gCamNO[0] = 3 the first view's serial
            // goes to gSerialNB[3].
            if (!v || !v->CameraIsOpen() || slot < 0 || slot >= 8)
                continue;
            if (gCameraID != CameraKind::UEye && gCameraID != CameraKind::MindVision && gCameraID != CameraKind::Mvs)
                continue;
            const QByteArray sn = v->CameraSerial().toLatin1().left(99);
            std::memcpy(gSerialNB[slot], sn.constData(), static_cast<size_t>(sn.size()));
            gSerialNB[slot][sn.size()] = '\0';
        }
    }

    QSqlQuery& q = gpWin->m_QueryT;
    // All eight rows are updated, unused slots with "0". The log counts from 1, so serialNB0
    // appears as SN 1.
    for (int i = 0; i < 8; ++i) {
        q.prepare(QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"));
        q.addBindValue(QString::fromLatin1(gSerialNB[i]));
        q.addBindValue(QStringLiteral("serialNB%1").arg(i));
        q.exec();
        if (i < numCamera)
            gpWin->InsertRecord(QStringLiteral("Save SN %1: %2").arg(i + 1).arg(QString::fromLatin1(gSerialNB[i])));
    }
}
