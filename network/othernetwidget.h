#pragma once
// The service settings box of the plant network service: alarm notice, NG
// video, product and device parameters, Wi-Fi, the plant servers, the plant
// service's reminders and a live check of the network ports.

#include "kit/choosebox.h"

#include <QMap>
#include <QRect>
#include <QString>

class CheckBox;
class ColorButton;
class ComboBox;
class Edit;
class EditIP;
class QStandardItemModel;
class QTableView;
class QTimer;
class WizardPara;

class OtherNetWidget : public ChooseBox
{
    Q_OBJECT
public:
    enum type { NoPage = 0, Tel, NgVideo, Statistics, Wifi, Server, Remind, PortState };

    explicit OtherNetWidget(QWidget* parent);

    // Hides every page control, then shows those of `page` (1 to 7) and makes
    // it current; NoPage shows nothing; a value above 7 hides all and keeps
    // the current page.
    void hideshow(type page);

    // Answers of the plant service to requests 14 and 17.
    void cnt_reset_product(const QString& body);
    void cnt_reset_remind(const QString& body);

    // The settings screen's run of the box on its working copy: fills the
    // controls from `record`, opens on page Tel, and writes the fields back
    // only on "Confirm"; the port check stops in both cases. Returns the
    // box's result.
    int RunOnRecord(WizardPara* record);

    // The number of bytes of `utf8` that fit a character field of `size`
    // bytes with its terminating zero, never cutting a character.
    static int FitUtf8(const QByteArray& utf8, int size);

    int m_CurPage = NoPage;
    CheckBox* m_ChkAlarmSms;
    Edit* m_EditTechName;
    Edit* m_EditTechPhone;
    CheckBox* m_ChkNgVideo;
    ComboBox* m_CmbProduct;
    ColorButton* m_BtnGetProduct;
    Edit* m_EditOperator;
    Edit* m_EditCavity;
    Edit* m_EditCapacity;
    Edit* m_EditBatch;
    ColorButton* m_BtnResetStatistics;
    Edit* m_EditWifiName;
    Edit* m_EditWifiPassword;
    ColorButton* m_BtnUpdateWifi;
    EditIP* m_IpInfoServer;
    EditIP* m_IpFileServer;
    Edit* m_EditInfoPort;
    Edit* m_EditFilePort;
    ColorButton* m_BtnUpdateServer;
    QTableView* m_RemindView;
    QStandardItemModel* m_RemindModel;
    QMap<QString, bool> m_PortActive;
    QMap<QString, qint64> m_PortRxBytes;
    QTimer* m_PortTimer;
    ColorButton* m_BtnTel;
    ColorButton* m_BtnNgVideo;
    ColorButton* m_BtnStatistics;
    ColorButton* m_BtnWifi;
    ColorButton* m_BtnServer;
    ColorButton* m_BtnRemind;
    ColorButton* m_BtnPortState;

    static constexpr int kPortTickMs = 8000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    void SlotTel();
    void SlotNgVideo();
    void SlotStatistics();
    void SlotWifi();
    void SlotServer();
    void SlotRemind();
    void SlotGetProductName();
    void SlotGetRemindList();
    void SlotResetStatistics();
    void SlotUpdateWifi();
    void SlotUpdateServer();
    void SlotCloseWgt();
    void SlotStartChk();
    void SlotTimerChk();

private:
    // The two layouts' measures.
    struct Measures {
        int m, x0, y0, step, rowH, W, font;
    };
    Measures m_M;
    QRect Row(int r, int x, int w) const;   // row r from 1
    // Reads the interface counters: name to received bytes ("lo" left out);
    // false when the file did not open.
    bool ReadPortCounters(QMap<QString, qint64>* out) const;
    // Removes a folder with what it holds; links are removed, never followed.
    static void RemoveTree(const QString& path);
};

// Hands an answer of the plant service (session 14 or 17) to the main
// window's box; dropped while there is none.
void OtherNetAnswer(int session, const QString& body);
