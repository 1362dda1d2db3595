#pragma once
// Loss of a camera, the restart of every camera while one is lost, and the
// serial re-check after a MindVision restart, on the slots' camera sources.
// The cycle's state comes from the detection cycle; the records and the
// notice to the operator go through the cycle's host. Runs on the GUI thread
// (the host queues the cycle's requests there).

class CammerData;
class CameraSource;
class DetectionCycle;
class QTimer;

class CameraRecovery
{
public:
    explicit CameraRecovery(DetectionCycle& cycle);
    ~CameraRecovery();
    CameraRecovery(const CameraRecovery&) = delete;
    CameraRecovery& operator=(const CameraRecovery&) = delete;

    // The slots' data and cameras once the views exist (entries may be null).
    void SetSlots(CammerData* const data[8], CameraSource* const sources[8]);

    // The recovery of the running window; null without one.
    static CameraRecovery* Current();

    // Camera `camera` (0-based) delivers nothing: the loss is told once and
    // every camera closed.
    void Check(int camera);
    // Reopens the cameras opened at start once as many are found again.
    void Restart();
    // One serial re-check of the MindVision cameras (the timer's body).
    void CheckSerials();
    // The capture speed of the record in force on every camera.
    void SetSpeed();

    // Re-checks left and their timer (each second after a MindVision restart).
    QTimer* m_SerialTimer = nullptr;
    int m_SerialChecks = 0;

private:
    // The slots whose camera opened at start: the ones watched and reopened.
    int StartSources(CameraSource* out[8]) const;

    DetectionCycle& m_Cycle;
    CammerData* m_Data[8] = {};
    CameraSource* m_Sources[8] = {};
};
