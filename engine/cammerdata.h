#pragma once
// What the engine works on for one camera slot: frames, region stores and
// their masks, templates and ignore maps, and the results of the last
// evaluation. Complete sets (slot 0 and every slot whose camera opened) hold
// all of it; the others stay bare, with only the capture, shown and
// conversion buffers. The camera view is one of these; the recogniser needs
// nothing else of it.

#include "core/cammersingleton.h"
#include "engine/frameslot.h"

#include <QImage>

#include <memory>

#include <opencv2/core.hpp>

class CammerRecong;
class QSqlQuery;

class CammerData
{
public:
    // A bare set for the slot, its buffers sized by the image geometry in force.
    explicit CammerData(int slot);
    virtual ~CammerData();
    CammerData(const CammerData&) = delete;
    CammerData& operator=(const CammerData&) = delete;

    // Adds the work and corrected frames, the defect map and both region
    // stores; the store in force is loaded from `query` when one is given.
    void MakeComplete(QSqlQuery* query);

    // Whether this set holds region stores, work frames and results.
    bool IsComplete() const { return m_LiveSet != nullptr; }

    // Both region stores with their masks as they are now, to be put back
    // when a save the file does not take leaves the stores in force ahead of
    // it (complete sets only).
    struct RegionsKept {
        CammerSingleton live, edit;
        cv::Mat liveMask[kRoiDetects][kMaxRoi], editMask[kRoiDetects][kMaxRoi];
    };
    std::unique_ptr<RegionsKept> KeepRegions() const;
    void PutBackRegions(const RegionsKept& kept);

    // The results changed outside an evaluation (a preview): a view repaints.
    virtual void ResultsChanged() {}
    // Detections that came into use after construction (another system
    // function or number of steps): a view gives them their templates, ignore
    // maps and recent-NG buffers. Buffers already there stay as they are.
    virtual void LoadDetections() {}

    int m_CamIndex = 0;

    // Region stores: in force (loaded at construction) and the editing copy.
    CammerSingleton* m_LiveSet = nullptr;
    CammerSingleton* m_EditSet = nullptr;
    // Per detection and region the mask of the region's shape, box-sized, in
    // image pixels; copies share pixels, a changed shape gets a new matrix.
    cv::Mat m_LiveMask[kRoiDetects][kMaxRoi];
    cv::Mat m_EditMask[kRoiDetects][kMaxRoi];
    CammerRecong* m_Recong = nullptr;

    // The camera's frames as they arrive, handed to the cycle under the
    // slot's own lock; m_CaptureFrame is its buffer (read it only under
    // m_CaptureSlot.Lock()).
    FrameSlot m_CaptureSlot;
    unsigned char* const m_CaptureFrame;
    // Frames, gColorLen bytes each (m_ShowRgb gImageLen x 4).
    unsigned char* m_WorkFrame = nullptr;        // complete
    unsigned char* m_CorrectedFrame = nullptr;   // complete
    unsigned char* m_ShowFrame = nullptr;
    unsigned char* m_ShowRgb = nullptr;
    QImage m_ShowImage;                          // RGB32 over m_ShowRgb
    unsigned char* m_GrayFrame = nullptr;        // colour mode only, gImageLen
    // Monotonic milliseconds at which the frame in m_WorkFrame arrived; the
    // time between frames as the cycle last saw it.
    qint64 m_WorkMs = 0;
    int m_FramePeriodMs = 100;

    // Templates per detection: gTempNum slots in frame format and their flags.
    // A slot's buffer is made when its template exists (a valid flag always
    // has one); fifty empty slots of eight detections would take gigabytes.
    unsigned char** m_TempImage[kRoiDetects] = {};
    int* m_TempValid[kRoiDetects] = {};
    int m_TempCount[kRoiDetects] = {};
    int m_TempIndex = 0;
    // The buffer of template slot t of detection d, made (black) when missing;
    // null outside the slots.
    unsigned char* TempBuffer(int d, int t);
    unsigned char* m_IgnorePoint[kRoiDetects] = {};   // gImageLen each; 255 = not inspected

    // Results of the last evaluation.
    bool m_CameraOk = true;
    bool m_RoiOk[kRoiDetects][kMaxRoi] = {};
    int m_RoiValue[kRoiDetects][kMaxRoi] = {};
    // Entry 0's first int is the number n of rectangles; entries 1..n left, top, right, bottom.
    int m_DefectRects[kRoiDetects][kMaxRoi][100][4] = {};
    unsigned char* m_DefectMap = nullptr;        // complete, gImageLen
    int m_Brightness = 0;
    unsigned char* m_RecentNg[kRoiDetects][3] = {};
    int m_RecentNgCount[kRoiDetects] = {};
    int m_RecentNgIndex = 0;
    bool m_SkipDetect[kRoiDetects] = {};
    bool m_ResamplePending[kRoiDetects] = {};
    bool m_TestShown = false;
};
