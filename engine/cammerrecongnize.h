#pragma once
// The recognition engine of one complete camera view: per detection a
// position template, a grey-level model of every Defect region, a similarity
// model of every Similarity region and an inspect mask; it corrects the
// frame's position and evaluates the regions. GUI thread only. It works on the
// view's data and asks the window that runs the cycle for the rest.

#include "core/cammersingleton.h"
#include "platform/vision/grdx.h"

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

class CammerData;
class RecongHost;

class CammerRecong
{
public:
    // Builds the position template and trains every enabled detection; the
    // view's region store, masks, ignore maps and templates must be loaded.
    // Without a host the current detection is 0, the cycle counts as not
    // triggered from outside and errors are not logged.
    CammerRecong(CammerSingleton* store, CammerData* widget, RecongHost* host);

    // Position template of detection d from its first Position region on
    // template image 0 (or the default box), its centre and search rectangle.
    void CreateShape(int d);
    // Inspect mask of d and every Defect and Similarity model from the templates.
    void VarTrain(int d);
    // Work frame into corrected frame for the main window's current detection.
    void ShapeMatch();
    // Evaluates every region of d on the corrected frame into the view.
    void Run(int d);
    // While deferred, ShapeMatch and Run touch only the view's data and this
    // recogniser: what they log or hand to the window waits until Flush, so
    // that views evaluated side by side report in the order of the views.
    void SetDeferred(bool on) { m_Deferred = on; }
    void Flush();
    // Preview of one spot-type region of the edit copy on the shown template.
    void RunTest(int d, int r);

    CammerSingleton* m_Store;
    CammerData* m_Widget;   // the view's data
    RecongHost* m_Host;
    cv::Mat m_InspectMask[kRoiDetects];     // 255 inspected, 0 ignored; empty until trained
    GrayMatch m_GrayMatch[kRoiDetects][kMaxRoi];
    FindShape m_FindShape[kRoiDetects];
    SURF m_Surf[kRoiDetects][kMaxRoi];
    int m_TemplateCenterX[kRoiDetects] = {};
    int m_TemplateCenterY[kRoiDetects] = {};
    cv::Rect m_SearchRect[kRoiDetects];     // {x, y, width, height}; zero until built
    LightReference m_Light[kRoiDetects];    // light of the whole scene, for the Defect models

private:
    void TrainModels(int d, int count);
    void Report(std::function<void()> what);

    bool m_Deferred = false;
    std::vector<std::function<void()>> m_Reports;

    cv::Mat m_SearchImage;   // the search rectangle's copy, kept between cycles
};
