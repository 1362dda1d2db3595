// The settings screen's service buttons: the pages they open and the system
// actions that end the program or the system.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/systemfuncs.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/choosecalinumwidget.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editdatetime.h"
#include "kit/kitglobals.h"
#include "kit/modifytimewidget.h"
#include "kit/warnbox.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"
#include "settings/customionamewidget.h"
#include "settings/iowidget.h"
#include "settings/oprecordviewer.h"
#include "settings/settingswait.h"
#include "settings/widgetchangecamera.h"

#include <QDialog>
#include <QListWidget>
#include <QMetaObject>

#include <glog/logging.h>

namespace {

// Wires the settings screen's service buttons and carries out what they ask, from opening pages to
// restarting the system. Slots that may end the program or the system start with a question or a
// dialog, and a refusal there stops them before anything is saved. SlotChangeLan, SlotShutDown and
// SlotModifyTime then share one path: ConfirmPending settles the edits, SaveInForce writes
// gpWPara, StopWatchdog and FLushAll run, and RunCommand comes last. ConfirmPending precedes
// SaveInForce so that the file gets the record as the confirmation leaves it.
bool Ask(int entry)
{
    gpChooseBox->setText(Lan(entry));
    return gpChooseBox->exec() == QDialog::Accepted;
}

// Commands and waits leave the detection cycle running meanwhile.
void RunCommand(QObject* screen, const QString& program, const QStringList& args = {})
{
    SettingsWait::Run(screen, [program, args] { SysAction::run(program, args); });
}

void StopWatchdog(QObject* screen)
{
    SettingsWait::Run(screen, [] { StopWTD(); });
}

}  // namespace

// Call this once, when the buttons, m_RecordDates and m_IOWidget exist: a second call would
// connect the slots again and each press would act twice.
void WizardParaWidget::ConnectServices()
{
    connect(m_BtnCameraOrder, &QPushButton::clicked, this, &WizardParaWidget::SlotTuneCamera);
    connect(m_BtnCustomIO, &QPushButton::clicked, this, &WizardParaWidget::SlotShowIOWidget);
    connect(m_BtnIOName, &QPushButton::clicked, this, &WizardParaWidget::SlotShowCustomIONameWidget);
    connect(m_BtnRecord, &QPushButton::clicked, this, &WizardParaWidget::SlotToRecord);
    connect(m_RecordDates, &QListWidget::itemClicked, this, &WizardParaWidget::UpdateRecord);
    connect(m_BtnChangePassword, &QPushButton::clicked, this, &WizardParaWidget::ChangePwd);
    connect(m_BtnResetCount, &QPushButton::clicked, this, &WizardParaWidget::ResetTotal);
    connect(m_BtnLanguage, &QPushButton::clicked, this, &WizardParaWidget::SlotChangeLan);
    connect(m_BtnShutDown, &QPushButton::clicked, this, &WizardParaWidget::SlotShutDown);
    connect(m_BtnExit, &QPushButton::clicked, this, &WizardParaWidget::SlotExit);
    connect(m_BtnModifyTime, &QPushButton::clicked, this, &WizardParaWidget::SlotModifyTime);
    connect(m_BtnCalibration, &QPushButton::clicked, this, &WizardParaWidget::SlotCalibration);
    connect(m_BtnGroupBackup, &QPushButton::clicked, this, &WizardParaWidget::SlotParaGroupBackup);
    connect(m_BtnGroupRestore, &QPushButton::clicked, this, &WizardParaWidget::SlotParaGroupRestore);
    connect(m_BtnGroupDelete, &QPushButton::clicked, this, &WizardParaWidget::SlotParaGroupDelete);
    connect(m_BtnExportData, &QPushButton::clicked, this, &WizardParaWidget::SlotExportData);
    connect(m_BtnUpdateApp, &QPushButton::clicked, this, &WizardParaWidget::SlotUpdateApp);
    // At start-up the reordering page comes after this screen and connects
    // itself; a screen built later joins the page that is there.
    if (m_Win->m_WidgetChangeCamera)
        connect(m_Win->m_WidgetChangeCamera, &WidgetChangeCamera::SigShutDown, this, &WizardParaWidget::SlotShutDown);
    // The naming page gets pointers back to this screen and its m_IOWidget; the screen that
    // connects last replaces an earlier one.
    if (CustomIONameWidget* names = m_Win->m_CustomIONameWidget) {
        names->m_SettingsWidget = this;
        names->m_IOWidget = m_IOWidget;
    }
}

void WizardParaWidget::ConfirmPending()
{
    // The Confirm button's own slot, so pending edits end exactly as with it.
    accept();
}

void WizardParaWidget::SaveInForce()
{
    // Writes gpWPara, not gpWParaBak: edits still waiting in the working copy are not part of what
    // is saved.
    gpWPara->SaveDatatoFile(m_Win->m_QueryIn);
}

void WizardParaWidget::SlotTuneCamera()
{
    if (m_Win->m_WidgetChangeCamera)
        m_Win->m_WidgetChangeCamera->Open(this);
}

void WizardParaWidget::SlotShowIOWidget()
{
    m_IOWidget->Open();
}

void WizardParaWidget::SlotShowCustomIONameWidget()
{
    if (m_Win->m_CustomIONameWidget)
        m_Win->m_CustomIONameWidget->Open();
}

void WizardParaWidget::SlotToRecord()
{
    // Without this, a second press while the records are open would list the days again.
    if (m_Page == SettingsPage::OpRecord)
        return;
    OpRecord::ListDays(m_RecordDates, m_RecordView, m_RecordModel, m_RecordDb, this);
    m_Page = SettingsPage::OpRecord;
    DoChangePage();
}

void WizardParaWidget::UpdateRecord(QListWidgetItem* item)
{
    OpRecord::UpdateRecord(m_RecordDates, m_RecordView, m_RecordModel, m_RecordDb, item, this);
}

void WizardParaWidget::ChangePwd()
{
    OpRecord::ChangePwd(m_EditNewPassword, m_EditCheckPassword, gpWParaBak);
}

void WizardParaWidget::ResetTotal()
{
    // Cleared without a question first. The zeros have to be in place before CountWrite is called
    // below.
    for (int i = 0; i < 8; ++i) {
        gAllNum[i] = 0;
        gFailNum[i] = 0;
    }
    m_Win->InsertRecord(Lan(255));
    m_Win->CountWrite();
    gLost = 0;
}

void WizardParaWidget::SlotChangeLan()
{
    if (!Ask(318))
        return;
    m_Win->InsertRecord(Lan(319));
    ConfirmPending();
    // Swaps 0 and 1, so gLan must hold one of these; done only after the question is accepted and
    // before saving.
    gLan = 1 - gLan;
    SaveInForce();
    StopWatchdog(this);
    m_Win->FLushAll();
    RunCommand(this, QStringLiteral("reboot"));
}

void WizardParaWidget::SlotShutDown()
{
    // Reached from the shut-down button and from SigShutDown of the camera reordering page, hence
    // the way back on refusal.
    if (!Ask(291)) {
        // From the camera reordering: back to the screen, its edits still pending.
        BackFromPage();
        return;
    }
    ConfirmPending();
    SaveInForce();
    m_Win->InsertRecord(Lan(292));
    StopWatchdog(this);
    m_Win->FLushAll();
    // The first question was the last chance to stay: accepting this one restarts, refusing it
    // runs "init 0", which halts the system.
    if (Ask(293))
        RunCommand(this, QStringLiteral("reboot"));
    else
        RunCommand(this, QStringLiteral("init"), {QStringLiteral("0")});
}

void WizardParaWidget::SlotExit()
{
    if (!Ask(294))
        return;
    m_Win->InsertRecord(Lan(295));
    ConfirmPending();
    SaveInForce();
    // The result of the box is ignored; it only holds the exit back until it is closed.
    gpWarnBox->setText(Lan(296));
    gpWarnBox->exec();
    Exit(0);
}

void WizardParaWidget::SlotModifyTime()
{
    // Called before each opening because the same dialog object is used again.
    m_ModifyTimeWidget->m_DateTime->ShowDateTime();
    if (m_ModifyTimeWidget->exec() != QDialog::Accepted)
        return;
    if (!Ask(402))
        return;
    // Reached only after both the dialog and the question are accepted, so a refusal of either
    // leaves the clock alone.
    m_ModifyTimeWidget->m_DateTime->setSysDateTime();
    ConfirmPending();
    SaveInForce();
    m_Win->InsertRecord(Lan(401));
    StopWatchdog(this);
    m_Win->FLushAll();
    SettingsWait::Pause(1000);
    RunCommand(this, QStringLiteral("reboot"));
}

void WizardParaWidget::SlotCalibration()
{
    m_ChooseCaliNumWidget->setText(Lan(459));
    m_ChooseCaliNumWidget->m_PointsCombo->setCurrentIndex(0);
    if (m_ChooseCaliNumWidget->exec() != QDialog::Accepted)
        return;
    const int item = m_ChooseCaliNumWidget->m_PointsCombo->currentIndex();
    // Items 0, 1 and 2 stand for 4, 9 and 25 points; no selection (-1) also gives 4. The number
    // becomes the tool's one argument.
    const int points = item == 1 ? 9 : item == 2 ? 25 : 4;
    RunCommand(this, QStringLiteral("./tsc"), {QString::number(points)});
    SettingsWait::Pause(500);
    m_Win->FLushAll();
    RunCommand(this, QStringLiteral("reboot"));
}
