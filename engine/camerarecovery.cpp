// Loss of a camera, its recovery and the serial re-check after a MindVision
// restart, on the slots' camera sources.

#include "engine/camerarecovery.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "engine/cameraglobals.h"
#include "engine/cammerdata.h"
#include "engine/camerasource.h"
#include "engine/detectioncycle.h"
#include "engine/engineglobals.h"
#include "platform/sysaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

// Set by the constructor, so the latest instance is the one that CameraCheck, CameraRestart and
// CameraSetSpeed reach. They do nothing while it is null.
CameraRecovery* gCurrent = nullptr;

}  // namespace

CameraRecovery::CameraRecovery(DetectionCycle& cycle)
    : m_SerialTimer(new QTimer())
    , m_Cycle(cycle)
{
    // The timer is also the context object, so the connection ends with it and the lambda cannot
    // run on a destroyed recovery.
    QObject::connect(m_SerialTimer, &QTimer::timeout, m_SerialTimer, [this] { CheckSerials(); });
    gCurrent = this;
}

CameraRecovery::~CameraRecovery()
{
    // Cleared only if still registered, so destroying an older instance does not unhook a newer
    // one.
    if (gCurrent == this)
        gCurrent = nullptr;
    delete m_SerialTimer;
}

CameraRecovery* CameraRecovery::Current() { return gCurrent; }

// Reads eight entries from each array and keeps the pointers without owning them; the destructor
// deletes only the timer.
void CameraRecovery::SetSlots(CammerData* const data[8], CameraSource* const sources[8])
{
    for (int i = 0; i < 8; ++i) {
        m_Data[i] = data[i];
        m_Sources[i] = sources[i];
    }
}

int CameraRecovery::StartSources(CameraSource* out[8]) const
{
    int n = 0;
    for (int i = 0; i < numCamera && i < 8; ++i)
        if (m_Sources[i] && m_Sources[i]->m_OpenedAtStart)
            out[n++] = m_Sources[i];
    return n;
}

void RestartNetworkInterfaces()
{
    QFile f(SysAction::sysPath(QStringLiteral("/proc/net/dev")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromLocal8Bit(f.readAll());
    // Matches the name before the colon in each interface line. The line break of the previous
    // line counts as the leading blank, so names without padding are found as well.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\s+(\\S+):")).globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // Only the loopback interface stays: "wlo1" or "eth_lo" are real interfaces.
        if (name == QLatin1String("lo"))
            continue;
        SysAction::run(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"), name});
        // The two pauses block the calling thread for at least 2 s per interface, so three
        // interfaces take 6 s or more.
        QThread::msleep(1000);
        SysAction::run(QStringLiteral("ifdown"), {name});
        SysAction::run(QStringLiteral("ifup"), {name});
        QThread::msleep(1000);
    }
}

void CameraRecovery::Check(int camera)
{
    // While gisLost is set further reports are ignored, so one loss is counted and recorded once
    // until Restart clears it.
    if (gisLost || gCameraID < CameraKind::Reserved || gCameraID > CameraKind::Mvs)
        return;
    CycleHost* host = m_Cycle.Host();
    gisLost = 1;
    gLost += 1;
    host->InsertRecord(Lan(332).arg(gLost).arg(camera + 1));
    if (m_Cycle.m_DetectState != DetectState::Stopped && gpControlIO) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
        gpControlIO->IOFlashOut();
    }
    // Every camera is closed, not only the lost one, because Restart reopens the whole set.
    for (int i = 0; i < numCamera && i < 8; ++i) {
        if (!m_Data[i] || !m_Sources[i])
            continue;
        if (m_Data[i]->IsComplete())
            m_Data[i]->m_CameraOk = false;
        // Stop has to come before Close: Close clears the open flag, and Stop returns at once on a
        // source that is not open.
        m_Sources[i]->Stop();
        m_Sources[i]->Close();
    }
    host->ShowNotice(Lan(39));
}

void CameraRecovery::Restart()
{
    CameraSource* sources[8] = {};
    const int n = StartSources(sources);
    // Stays -1 if the uEye call writes nothing, which never equals n, so no reopening happens.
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
    // Only an exact match goes on. With two cameras opened at start and one found, gisLost and the
    // notice stay as they are and the next call tries again.
    if (count != n)
        return;

    CycleHost* host = m_Cycle.Host();
    // Cleared before the reopening: Check returns early while it is set, so a camera that fails to
    // open below could not be reported.
    gisLost = 0;
    host->HideNotice();
    // The settings screen's working copy while it is shown, as a view opens its camera.
    const WizardPara* settings = host->SettingsVisible() && gpWParaBak ? gpWParaBak : gpWPara;
    for (int i = 0; i < n; ++i) {
        sources[i]->Open(settings);
        sources[i]->Start();
    }
    host->InsertRecord(QStringLiteral("Camera Restart"));
    if (gCameraID == CameraKind::MindVision) {
        m_SerialTimer->start(1000);
        m_SerialChecks = 5;
    }
    // One closed camera is enough to report, the last found. Check then closes all of them and
    // sets gisLost again, so a later Restart starts over.
    const CameraSource* closed = nullptr;
    for (int i = 0; i < n; ++i)
        if (!sources[i]->IsOpen())
            closed = sources[i];
    if (closed)
        Check(closed->Slot());
    else
        SetSpeed();
}

void CameraRecovery::CheckSerials()
{
    // Counted down before anything else, so the timer ends after its five runs even if the camera
    // kind has changed meanwhile.
    m_SerialChecks -= 1;
    if (m_SerialChecks <= 0)
        m_SerialTimer->stop();
    if (gCameraID != CameraKind::MindVision)
        return;
    CameraSource* sources[8] = {};
    const int n = StartSources(sources);
    int lost = -1;
    for (int k = 0; k < n; ++k) {
        const CameraSource* s = sources[k];
        const int i = s->Slot();
        // A stored serial of eight characters or fewer counts as not set. CameraSource::Open draws
        // the same line and picks such a camera by position, so there is nothing to compare.
        if (std::strlen(gSerialNB[i]) <= 8)
            continue;
        unsigned char sn[32] = {};
        // A closed camera is not read. It gets the no-device status and counts as lost.
        const int status = s->IsOpen() ? CameraReadSN(s->m_MindCam, sn, 0) : CAMERA_STATUS_NO_DEVICE;
        const QString read = QString::fromLatin1(reinterpret_cast<const char*>(sn),
                                                 static_cast<int>(strnlen(reinterpret_cast<const char*>(sn), sizeof sn)));
        const QString stored = QString::fromLatin1(gSerialNB[i]);
        if (status != CAMERA_STATUS_SUCCESS || read != stored) {
            m_Cycle.Host()->InsertRecord(QStringLiteral("Mind = %1, Exchange %2 - %3").arg(status).arg(stored, read));
            lost = i;
        }
    }
    if (lost >= 0) {
        // Stopped first, since Check closes the cameras and each remaining run would record the
        // same mismatch again.
        m_SerialTimer->stop();
        Check(lost);
    }
}

void CameraRecovery::SetSpeed()
{
    if (!gpWPara)
        return;
    // Covers each slot that has a source, not only those whose camera opened at start.
    for (int i = 0; i < numCamera && i < 8; ++i)
        if (m_Sources[i])
            m_Sources[i]->SetSpeed();
}

void CameraCheck(int camera)
{
    if (CameraRecovery* r = CameraRecovery::Current())
        r->Check(camera);
}

void CameraRestart()
{
    if (CameraRecovery* r = CameraRecovery::Current())
        r->Restart();
}

void CameraSetSpeed()
{
    if (CameraRecovery* r = CameraRecovery::Current())
        r->SetSpeed();
}
