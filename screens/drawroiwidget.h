#pragma once
// The side bar at the screen's edge: region and template work on the area
// page, the release actions on the alarm page.

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class ColorButton;
class ComboBox;
class MoJuWizard;
class CammerWidget;

class DrawROIWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DrawROIWidget(MoJuWizard* window);

    ComboBox* m_SourceCombo = nullptr;
    ComboBox* m_CameraCombo = nullptr;
    ComboBox* m_DetectCombo = nullptr;
    ColorButton* m_ShowHideButton = nullptr;
    ColorButton* m_ReturnButton = nullptr;
    ColorButton* m_ChangeOpButton = nullptr;
    ColorButton* m_RectButton = nullptr;
    ColorButton* m_CircleButton = nullptr;
    ColorButton* m_PolygonButton = nullptr;
    ColorButton* m_HandButton = nullptr;
    ColorButton* m_CopyButton = nullptr;
    ColorButton* m_DeleteButton = nullptr;
    ColorButton* m_DeleteAllButton = nullptr;
    ColorButton* m_TempLastButton = nullptr;
    ColorButton* m_TempNextButton = nullptr;
    ColorButton* m_TempDeleteButton = nullptr;
    ColorButton* m_NoCheckButton = nullptr;
    ColorButton* m_AddTempButton = nullptr;
    ColorButton* m_HelpButton = nullptr;
    ColorButton* m_AutoChangeButton = nullptr;
    ColorButton* m_ReCheckButton = nullptr;

    int m_Op = 0;
    bool m_Hidden = false;
    bool m_EditStale = false;
    bool m_RetrainCam[8] = {};
    QString m_RecordName;
    QImage m_RecordImage;
    int m_RecordCam = 0;
    int m_RecordDetect = 0;
    int m_RecordCount = 0;
    int m_RecordKind = 0;
    int m_RecordIndex = 0;
    bool m_Committing = false;     // the commit's question is open
    bool m_ResetPending = false;   // an alarm was raised meanwhile

    // Entering the bar (area page or alarm).
    void Reset(bool);
    // Entering it for an alarm: after the commit in progress, if any.
    void ResetAfterCommit();
    void Restart();
    void ChangeDetectNum(int n);
    void GetTempTIme(int camera, int detection, int slot);
    void LoadPic();

public slots:
    void SlotChangePage();
    void SlotShowHide();
    void SlotReturn();
    void SlotChangeOp();
    void SlotDrawRect();
    void SlotDrawCircle();
    void SlotDrawPloygn();
    void SlotDrawHand();
    void SlotCopyArea();
    void SlotDeleteROI();
    void SlotDeleteAllROI();
    void SlotHelp();
    void SlotAutoChange();
    void SlotChangeSource(int s);
    void SlotChangeCamera(int i);
    void SlotChangeDetect(int d);
    void SlotTempDeleteAll();
    // The template library (drawroiwidget_library.cpp).
    void SlotAddTemp();
    void SlotTempDeleteCur();
    void SlotTempLast();
    void SlotTempNext();
    void SlotSaveData();
    void SlotReCheck();
    void SlotNoCheckCur();

public:
    // The slot of camera view v's library of detection a that the next
    // added template takes (the first free one, else the oldest numbered
    // file's), marking it in use.
    static int ChooseTempSlot(CammerWidget* v, int a);

private:
    CammerWidget* ShownView() const;   // the single camera shown, else null
    // Previous (-1) or next (+1) picture of the current source.
    void StepPicture(int step);
    // Slot s of detection e shown in view v.
    void ShowTemplate(CammerWidget* v, int e, int s);
    void DrawTool(int mode, bool hand);
    // The editing copies from the stores in force on entry; unsaved edits of
    // the area page wait out an alarm and come back at its next opening.
    // True when such edits came back.
    bool FillEditCopies(bool alarm);
    void CommitChanges();
    void LogChanges(int c, bool* position);
    MoJuWizard* m_Win;
    QList<QWidget*> m_Controls;
    bool m_NoteShown = false;
    bool m_AreaOpen = false;   // the area page is open (not the alarm page)
    struct ParkedEdits;
    std::shared_ptr<ParkedEdits> m_Parked[8];
};
