// What an alarm or a command must leave of the operator's work: the alarm
// page over every page, resampling held off by the service pages, and
// unsaved region edits kept across an alarm.

#include "panelrig.h"

#include "core/cammersingleton.h"
#include "core/lanstr.h"
#include "settings/customionamewidget.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"

#include <QFile>
#include <QImage>

KIT_WINDOW();

namespace {

class OperatorWork : public PanelRig::Panels
{
protected:
    void SetUp() override
    {
        PanelRig::Panels::SetUp();
        WizardPara& p = *gpWPara;
        p.m_IsPswUsed = 0;
        p.m_AutoGenerateArea = 0;
        p.m_ShowMoldNo = 0;
        p.m_OkNgPulse = 0;
        p.m_ThimblePulseNoAlarm = 0;
        p.m_EnableScreenAlert = 0;
        p.m_UseCntNet = 0;
        p.m_TwoSameParam = 0;
        gFromTrain = 0;
        w->m_CurCammer = 0;
        w->ChangeCammer();
    }
    void TearDown() override
    {
        v->m_CameraOk = true;
        w->HideSystemPara();
        w->HideHelp();
        w->m_WidgetChangeCamera->hide();
        w->m_CustomIONameWidget->hide();
        PanelRig::Panels::TearDown();
    }
    // A final NG of the mould detection on view 0: the alarm page.
    void RaiseAlarm()
    {
        w->m_CurDetect = 1;
        w->m_ReCheckLeft[1] = 0;
        w->m_TrigSource = 0;
        v->m_CameraOk = false;
        w->CheckNG();
        ASSERT_EQ(w->m_PageState, PageState::AlarmStop);
    }
    // The next evaluation passes: the alarm ends.
    void Release()
    {
        v->m_CameraOk = true;
        w->CheckNG();
        ASSERT_NE(w->m_PageState, PageState::AlarmStop);
    }
};

TEST_F(OperatorWork, TheAlarmPageCoversTheSettingsScreenAndTheHelpPage)
{
    *gpWParaBak = *gpWPara;
    w->ShowSystemPara();
    w->ShowHelp();
    ASSERT_TRUE(w->SettingsVisible());
    ASSERT_TRUE(w->m_HelpWidget->isVisible());

    RaiseAlarm();
    EXPECT_FALSE(w->SettingsVisible());
    EXPECT_FALSE(w->m_HelpWidget->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(bar->isVisible()) << "the release actions are what is left to touch";

    // After the release the command panel comes back over the views, not
    // over a settings screen left open underneath.
    Release();
    EXPECT_FALSE(w->SettingsVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(OperatorWork, ResampleDoesNothingWhileTheReorderingOrTheIONamePageIsShown)
{
    const QString extra = QStringLiteral("cammer12/template1.bmp");
    struct Case {
        const char* name;
        QWidget* page;
    };
    for (const Case& c : {Case{"camera reordering", w->m_WidgetChangeCamera},
                          Case{"I/O names", w->m_CustomIONameWidget}, Case{"none", nullptr}}) {
        SCOPED_TRACE(c.name);
        QImage(8, 8, QImage::Format_Grayscale8).save(extra);
        ASSERT_TRUE(QFile::exists(extra));
        if (c.page)
            c.page->show();
        asked.clear();
        Answer(QDialog::Accepted);

        w->SlotReTrain();

        if (c.page) {
            EXPECT_TRUE(asked.isEmpty()) << "asked " << asked.join(", ").toStdString();
            EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
            EXPECT_TRUE(QFile::exists(extra)) << "the templates stay";
            c.page->hide();
        } else {
            // Without a page in the way the same press resamples.
            EXPECT_EQ(asked, QStringList{Lan(137)});
            EXPECT_EQ(w->m_DetectState, DetectState::Resampling);
            EXPECT_FALSE(QFile::exists(extra));
            for (int d = 0; d < kRoiDetects; ++d)
                v->m_ResamplePending[d] = false;
            w->StartDetect();
        }
    }
}

TEST_F(OperatorWork, UnsavedRegionEditsWaitOutAnAlarm)
{
    struct Case {
        const char* name;
        bool committedMeanwhile;   // the stored regions change on the alarm page
    };
    for (const Case& c : {Case{"kept", false}, Case{"stored regions changed meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        const CammerSingleton stored = *v->m_LiveSet;
        w->SlotAdjustArea();
        ASSERT_EQ(w->m_PageState, PageState::AreaAdjust);
        const int e = w->m_EditDetect;
        CammerSingleton& edit = *v->m_EditSet;
        edit.m_RoiCount[e] = std::max(edit.m_RoiCount[e], 1);
        edit.m_ParamA[e][0] += 7;
        edit.m_ParamB[e][0] += 3;
        const CammerSingleton edited = edit;

        RaiseAlarm();
        EXPECT_TRUE(*v->m_EditSet == *v->m_LiveSet) << "the alarm page works on the stored regions";
        if (c.committedMeanwhile) {
            v->m_LiveSet->m_ParamC[e][0] += 1;
            v->m_EditSet->m_ParamC[e][0] += 1;
        }
        const CammerSingleton inForce = *v->m_LiveSet;
        Release();

        asked.clear();
        w->SlotAdjustArea();
        ASSERT_EQ(w->m_PageState, PageState::AreaAdjust);
        if (c.committedMeanwhile) {
            EXPECT_TRUE(*v->m_EditSet == inForce) << "the newer stored regions are edited";
        } else {
            EXPECT_TRUE(*v->m_EditSet == edited) << "the edits as they were left";
            EXPECT_EQ(v->m_EditSet->m_ParamA[e][0], stored.m_ParamA[e][0] + 7);
        }

        // Return asks to save what differs, as always; No keeps the store.
        Answer(QDialog::Rejected);
        bar->SlotReturn();
        EXPECT_EQ(asked, c.committedMeanwhile ? QStringList{} : QStringList{Lan(72)});
        EXPECT_TRUE(*v->m_LiveSet == inForce);
        EXPECT_EQ(w->m_PageState, PageState::Live);
        *v->m_LiveSet = stored;
        *v->m_EditSet = stored;
        v->BackMask();
    }
}

}  // namespace
