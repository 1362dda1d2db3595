// Loss of a camera, its recovery and the serial re-check after a MindVision
// restart. These act on the main window's views.

#include "engine/cameraglobals.h"
#include "engine/engineglobals.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

// The views whose camera opened at start: the ones that are watched and reopened.
QVector<CammerWidget*> StartViews()
{
    QVector<CammerWidget*> views;
    if (!gpWin)
        return views;
    for (int i = 0; i < numCamera && i < 8; ++i)
        if (gpWin->m_CammerWidget[i] && gpWin->m_CammerWidget[i]->m_OpenedAtStart)
            views.push_back(gpWin->m_CammerWidget[i]);
    return views;
}

}  // namespace

void RestartNetworkInterfaces()
{
    QFile f(SysAction::sysPath(QStringLiteral("/proc/net/dev")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromLocal8Bit(f.readAll());
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\s+(\\S+):")).globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // Only the loopback interface stays: "wlo1" or "eth_lo" are real interfaces.
        if (name == QLatin1String("lo"))
            continue;
        SysAction::run(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"), name});
        QThread::msleep(1000);
        SysAction::run(QStringLiteral("ifdown"), {name});
        SysAction::run(QStringLiteral("ifup"), {name});
        QThread::msleep(1000);
    }
}

void CameraCheck(int camera)
{
    if (gisLost || gCameraID < CameraKind::Reserved || gCameraID > CameraKind::Mvs || !gpWin)
        return;
    gisLost = 1;
    gLost += 1;
    gpWin->InsertRecord(Lan(332).arg(gLost).arg(camera + 1));
    if (gpWin->m_DetectState != DetectState::Stopped && gpControlIO) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
        gpControlIO->IOFlashOut();
    }
    for (int i = 0; i < numCamera && i < 8; ++i) {
        CammerWidget* v = gpWin->m_CammerWidget[i];
        if (!v)
            continue;
        if (v->IsComplete())
            v->m_CameraOk = false;
        v->CameraStop();
        v->CameraClose();
    }
    if (gpWarnBox) {
        gpWarnBox->setText(Lan(39));
        gpWarnBox->show();
    }
}

void CameraRestart()
{
    if (!gpWin)
        return;
    const QVector<CammerWidget*> views = StartViews();
    int count = -1;
    switch (gCameraID) {
    case CameraKind::UEye:
        is_GetNumberOfCameras(&count);
        break;
    case CameraKind::MindVision:
        RestartNetworkInterfaces();
        count = kMindMaxDevices;
        CameraEnumerateDevice(gCList, &count);
        break;
    case CameraKind::Mvs:
        MV_CC_EnumDevices(MV_GIGE_DEVICE | MV_USB_DEVICE, &gDevList);
        count = static_cast<int>(gDevList.count);
        break;
    default:
        return;
    }
    if (count != views.size())
        return;

    gisLost = 0;
    if (gpWarnBox)
        gpWarnBox->hide();
    for (CammerWidget* v : views) {
        v->CameraOpen();
        v->CameraStart();
    }
    gpWin->InsertRecord(QStringLiteral("Camera Restart"));
    if (gCameraID == CameraKind::MindVision) {
        gpWin->m_ChecSNTimer->start(1000);
        gpWin->m_ChecSNCount = 5;
    }
    CammerWidget* closed = nullptr;
    for (CammerWidget* v : views)
        if (!v->CameraIsOpen())
            closed = v;
    if (closed)
        CameraCheck(closed->m_CamIndex);
    else
        CameraSetSpeed();
}

void MoJuWizard::ChecSN()
{
    m_ChecSNCount -= 1;
    if (m_ChecSNCount <= 0)
        m_ChecSNTimer->stop();
    if (gCameraID != CameraKind::MindVision)
        return;
    int lost = -1;
    for (CammerWidget* v : StartViews()) {
        const int i = v->m_CamIndex;
        if (std::strlen(gSerialNB[i]) <= 8)
            continue;
        unsigned char sn[32] = {};
        const int status = v->CameraIsOpen() ? CameraReadSN(v->m_MindCam, sn, 0) : CAMERA_STATUS_NO_DEVICE;
        const QString read = QString::fromLatin1(reinterpret_cast<const char*>(sn),
                                                 static_cast<int>(strnlen(reinterpret_cast<const char*>(sn), sizeof sn)));
        const QString stored = QString::fromLatin1(gSerialNB[i]);
        if (status != CAMERA_STATUS_SUCCESS || read != stored) {
            InsertRecord(QStringLiteral("Mind = %1, Exchange %2 - %3").arg(status).arg(stored, read));
            lost = i;
        }
    }
    if (lost >= 0) {
        m_ChecSNTimer->stop();
        CameraCheck(lost);
    }
}
