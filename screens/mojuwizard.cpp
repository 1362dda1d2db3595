#include "screens/mojuwizard.h"

#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/updatepackage.h"
#include "core/wizardpara.h"
#include "engine/alsatools.h"
#include "engine/cameraglobals.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "engine/savefialimagethread.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/passwordbox.h"
#include "kit/warnbox.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/iostatus.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <glog/logging.h>
#include <sqlite3.h>
#include <unistd.h>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

void Wait(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

QTimer* MakeTimer(QObject* parent, bool singleShot = false)
{
    auto* t = new QTimer(parent);
    t->setSingleShot(singleShot);
    return t;
}

}  // namespace

MoJuWizard::MoJuWizard(QWidget* parent)
    : QWidget(parent)
{
    // 1. FFmpeg's formats, network layer and input devices (the V4L2 camera path).
    avformat_network_init();
    avdevice_register_all();

    // 2. The window covers the whole screen.
    gpWin = this;
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1920, 1080);
    gShowW = screen.width();
    gShowH = screen.height();
    setFixedSize(gShowW, gShowH);

    // 3. An update package may leave a hook to run once.
    RunUpdateHook();

    // 4. Start values.
    gpWPara = nullptr;
    m_SkipDelayDetect = -1;
    m_DetectState = DetectState::Detecting;
    m_PageState = PageState::Live;
    m_CellRatioX = m_CellRatioY = 1.0f;

    // 5. Touch, logout and backlight timers, input debounce timers.
    m_TSCTimer = MakeTimer(this);
    m_TSCTimer->setTimerType(Qt::PreciseTimer);   // a coarse timer may end a 3 s hold at 2.85 s
    connect(m_TSCTimer, &QTimer::timeout, this, &MoJuWizard::TSClibrate);
    m_LogoutTimer = MakeTimer(this);
    connect(m_LogoutTimer, &QTimer::timeout, this, &MoJuWizard::TimerLogout);
    m_LCDTimer = MakeTimer(this);
    connect(m_LCDTimer, &QTimer::timeout, this, &MoJuWizard::TimerLCD);
    for (bool& c : m_InputConfirmed)
        c = false;

    // 6. The notice box comes first: database failures are told through it.
    gpWarnBox = new WarnBox(nullptr);

    // 7. Databases.
    OpenDatabases();

    // 8. The parameter record in force and the settings screen's working copy.
    gpWPara = new WizardPara();
    gpWPara->LoadDatafromFile(m_QueryIn, m_QueryT, &m_MouldSide);
    gpWParaBak = new WizardPara();

    // 9. Current detection and the settings that act only from a start.
    if (gpWPara->m_SystemFunction == SystemFunction::MultiDetect) {
        m_CurDetect = gDNum - 1;
        m_SeqDetect = gDNum - 1;
    } else {
        m_CurDetect = gpWPara->m_EnableProdDetect == 1 ? 0 : 1;
        m_SeqDetect = 0;
    }
    gTempNum = gpWPara->m_MaxMoldNum;
    gPicNumNG = gpWPara->m_NgMaxNum;
    gPicNumOK = gpWPara->m_OkRecordMaxNum;
    gisCOM = gpWPara->m_SerialPort;
    gisGrayHue = gpWPara->m_EnableGrayChannel;
    gisCut = 1 - gpWPara->m_ProhibitOptimize;
    gisColor = gpWPara->m_EnableColorCamera;

    // 10. Cameras.
    CheckCameraID();

    // 11. Image sizes and display scales.
    gImageLen = gImageW * gImageH;
    gColorLen = gisColor ? gImageLen * 4 : gImageLen;
    m_ScaleX = gShowAW = static_cast<float>(gShowW) / static_cast<float>(gImageW);
    m_ScaleY = gShowAH = static_cast<float>(gShowH) / static_cast<float>(gImageH);

    // 12. Start-up notice, shown without waiting.
    gpWarnBox->m_Button->setText(Lan(121));
    gpWarnBox->setText(Lan(133));
    gpWarnBox->show();
    QCoreApplication::processEvents();

    // 13. Question box and keypads.
    gpChooseBox = new ChooseBox(nullptr);
    gpNumPad = new NumberInput(nullptr);
    gpNumCharPad = new NumCharInput(nullptr);

    // 14. Machine I/O (opens the board, starts its poll thread); the mould may
    // not close until detection starts.
    gpControlIO = new ControlPort();
    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
    gpControlIO->IOFlashOut();

    // 15. Grey colour table for saving 8-bit images.
    m_GrayTable = new QVector<QRgb>(256);
    for (int i = 0; i < 256; ++i)
        (*m_GrayTable)[i] = qRgb(i, i, i);

    // 16. Camera views count the cameras they open.
    numCamera = 0;
    for (int& s : m_FrameStall)
        s = 0;
    for (int slot = 0; slot < 8; ++slot)
        m_CammerWidget[slot] = new CammerWidget(this, slot);
    {
        CammerData* views[8];
        for (int slot = 0; slot < 8; ++slot)
            views[slot] = m_CammerWidget[slot];
        m_Cycle->SetViews(views);
        CameraSource* sources[8];
        for (int slot = 0; slot < 8; ++slot)
            sources[slot] = m_CammerWidget[slot]->m_Source.get();
        m_Recovery->SetSlots(views, sources);
    }

    // 17. Camera questions.
    if (gCameraID != CameraKind::None && numCamera > 0) {
        if (gpWPara->m_SerialCount > 0 && gpWPara->m_SerialCount != gFindCamera) {
            gpChooseBox->setText(Lan(360));
            if (gpChooseBox->exec() == QDialog::Accepted) {
                SaveSN(1);
                FLushAll();
                SysAction::run(QStringLiteral("reboot"));
            }
        }
    } else {
        gCameraID = CameraKind::None;
        numCamera = 2;
        gpChooseBox->setText(Lan(134));
        if (gpChooseBox->exec() == QDialog::Accepted)
            SaveSN(1);
    }

    // 18. One camera fills the screen; several share it.
    m_CurCammer = numCamera == 1 ? 0 : numCamera;

    // 19. Alarm sound player.
    m_ALSATools = new ALSATools(this);
    m_Cycle->m_ALSATools = m_ALSATools;

    // 20. Pages and panels, in this order: the I/O status bar, the command
    // panel, the side bar (the settings screen, help, camera reordering,
    // network settings box and I/O-name page follow with their screens).
    m_IOStatusWidget = new IOStatusWidget(this);
    m_IndexButton = new IndexButton(this);
    m_DrawROIWidget = new DrawROIWidget(this);
    // The settings screen, built once and hidden below.
    MakeSystemPara();

    // 20. Help page (settings/).
    MakeHelpWidget();
    // 20. Camera reordering page (settings/).
    MakeWidgetChangeCamera();
    // 20. The service settings box of the reporting service, hidden.
    MakeOtherNetWidget();
    // 20. I/O function-name page, after the settings screen whose step dialog
    // it edits: loaded from the I/O assignment and hidden (settings/).
    MakeCustomIONameWidget();

    // 21. Login box (the numeric keypad exists: the box listens to its Confirm).
    gpPasswordBox = new PasswordBox(nullptr);
    // 21. Settings screen, help and camera reordering pages hidden.
    HideSystemPara();
    HideHelpAndCameraOrder();

    // 22. Camera views laid out.
    ChangeCammer();

    // 23. Result, template and test-image folders.
    MakeImageFolders();

    // 24, 27, 29. The cycle's timers are its own; the drawing hint's is the window's.
    m_DrawHintTimer = MakeTimer(this);
    connect(m_DrawHintTimer, &QTimer::timeout, this, &MoJuWizard::SlotDrawHint);

    // 25. NG/OK image slots of the cameras in use.
    MakeImageSlots();

    // 26. The archiver starts once its slots and folders exist.
    gpSaveFialImageThread = new SaveFialImageThread();
    gpSaveFialImageThread->start(QThread::InheritPriority);

    // 28. Archive folder of the daily operation logs.
    m_RecordDir = QDir(QStringLiteral("./RECORD"));
    if (!m_RecordDir.exists())
        QDir().mkpath(QStringLiteral("./RECORD"));

    m_DateTimer = MakeTimer(this);
    connect(m_DateTimer, &QTimer::timeout, this, &MoJuWizard::SlotCheckDate);

    // 30. Date of the operation log.
    QFile timeFile(QStringLiteral("time.txt"));
    if (timeFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_CurrentDate = QString::fromUtf8(timeFile.readAll()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
        timeFile.close();
    } else {
        m_CurrentDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (timeFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            timeFile.write(m_CurrentDate.toUtf8());
    }

    // 31. Rotate the operation log by date; detection starts (outputs idle,
    // which releases the clamp interlock of step 14).
    SlotCheckDate();
    StartDetect();

    // 32. No NG pulses, no manual trigger pending; the window watches its own
    // presses (keypads); the notice goes.
    for (bool& n : m_NGOut)
        n = false;
    m_ManualTrig = false;
    m_ManualTrigDetect = gDNum;
    installEventFilter(this);
    gpWarnBox->hide();

    // 33. The cycle tick, and the date check every minute.
    m_RunTimer->start(5);
    m_DateTimer->start(60000);
    // A parameter file that could not be read is tried again every few seconds.
    m_ParamRetryTimer = MakeTimer(this);
    connect(m_ParamRetryTimer, &QTimer::timeout, this, &MoJuWizard::RetryParamFile);
    if (m_ParamUnread)
        m_ParamRetryTimer->start(3000);

    // 34. Start record: the cameras opened (a view without one may lie in range).
    int opened = 0;
    for (CammerWidget* v : m_CammerWidget)
        opened += v && v->m_OpenedAtStart ? 1 : 0;
    InsertRecord(Lan(150).arg(gCameraID == CameraKind::None ? numCamera : opened));

    // 35. Frame-rate tick.
    m_FPSTimer->start(1000);

    // 37. Cycle time.
    m_CycleTime = 0;
    m_CycleStart = TenthsNow();

    // 36. The camera library's version.
    if (gCameraID == CameraKind::MindVision)
        InsertRecord(QString::fromLatin1(CameraSdkGetVersionString()));

    // 38. Counters and capture speed.
    CountRead();
    CameraSetSpeed();

    // 39. A client already connected hears of the shared frames now.
    NetAnnounceShares();

    // 40. Backlight off after the idle time.
    if (gpWPara->m_ScreenSaveTime > 0)
        m_LCDTimer->start(gpWPara->m_ScreenSaveTime * 1000);

    // 41. The boxes become children of the full-screen window, keeping their type.
    gpWarnBox->setParent(this, gpWarnBox->windowFlags());
    gpChooseBox->setParent(this, gpChooseBox->windowFlags());
    gpNumPad->setParent(this, gpNumPad->windowFlags());
    gpNumCharPad->setParent(this, gpNumCharPad->windowFlags());
    gpPasswordBox->setParent(this, gpPasswordBox->windowFlags());

    // 42.
    m_NextTrigInput = -1;
    m_SoftTrigInput = -1;

    // The cycle's timing owes nothing to what the screen does.
    m_Cycle->StartThread();
}

// The window lives until the process ends; only tests destroy it.
MoJuWizard::~MoJuWizard()
{
    // The cycle stops before what it works on goes.
    m_Cycle->StopThread();
    {
        CammerData* const none[8] = {};
        CameraSource* const noSource[8] = {};
        m_Recovery->SetSlots(none, noSource);
    }
    // The views close their cameras while the window's state is still there.
    for (CammerWidget*& v : m_CammerWidget) {
        delete v;
        v = nullptr;
    }
    delete m_GrayTable;
    if (gpWin == this)
        gpWin = nullptr;
}

void MoJuWizard::RunUpdateHook()
{
    // A signed update placed before the last reboot goes in first: it may
    // bring the hook below.
    UpdatePackage::InstallPending();
    const QString hook = QStringLiteral("update.sh");
    QFileInfo info(hook);
    if (!info.exists())
        return;
    // The hook runs with the program's rights: only a file that no one else
    // could have written is run.
    const bool ownerOk = info.ownerId() == 0 || info.ownerId() == static_cast<uint>(::getuid());
    const bool othersWrite = info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther);
    // Only what exec can start: a file with the execute bit and an
    // interpreter line (or a program).
    QByteArray head;
    QFile script(hook);
    if (script.open(QIODevice::ReadOnly))
        head = script.read(4);
    script.close();
    const bool startable = info.isExecutable() && (head.startsWith("#!") || head == QByteArray("\x7f" "ELF"));
    if (ownerOk && !othersWrite && !info.isSymLink() && !startable) {
        LOG(INFO) << "update.sh not run: "
                  << (info.isExecutable() ? "no interpreter line" : "not executable") << "; deleted";
    } else if (ownerOk && !othersWrite && !info.isSymLink()) {
        SysAction::run(QStringLiteral("./update.sh"));
        Wait(300);
    } else {
        LOG(INFO) << "update.sh not run: owned by uid " << info.ownerId()
                  << (othersWrite ? ", writable by others" : "");
    }
    QFile::remove(hook);
}

namespace {

int gDatabaseWaitMs = 30000;

enum class DbState { Good, Broken, Busy, Unreadable };

// One look at the file on a connection of its own, waiting at most `busyMs`
// for a lock another process holds. Only a missing file, a file that is no
// database or a corrupt one, or one without its table counts as broken.
DbState ProbeDatabase(const QString& file, const QString& table, int busyMs, QString* error)
{
    if (!QFileInfo::exists(file))
        return DbState::Broken;
    DbState state = DbState::Good;
    const QString name = QStringLiteral("probe-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
        db.setDatabaseName(file);
        auto classify = [&](const QSqlError& e) {
            *error = e.text();
            switch (e.nativeErrorCode().toInt() & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return DbState::Busy;
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return DbState::Broken;
            default:
                return DbState::Unreadable;
            }
        };
        if (!db.open()) {
            state = classify(db.lastError());
        } else {
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table))) {
                state = classify(probe.lastError());
                // SQLite opens any file; a readable schema without the table is a wrong file.
                if (state == DbState::Unreadable) {
                    probe.finish();
                    probe.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
                    probe.addBindValue(table);
                    if (probe.exec() && probe.next() && probe.value(0).toInt() == 0)
                        state = DbState::Broken;
                }
            }
            probe.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

// Keeps the broken file as "<file>.broken-<stamp>", the newest three of them.
bool SetAside(const QString& file)
{
    if (!QFileInfo::exists(file))
        return true;
    const QString aside = file + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!QFile::rename(file, aside)) {
        LOG(INFO) << "could not rename " << file.toStdString() << " to " << aside.toStdString();
        return false;
    }
    const QFileInfo info(file);
    QDir dir = info.absoluteDir();
    QStringList kept = dir.entryList({info.fileName() + QStringLiteral(".broken-*")}, QDir::Files, QDir::Name);
    while (kept.size() > 3)
        dir.remove(kept.takeFirst());
    return true;
}

}  // namespace

void MoJuWizard::SetDatabaseWait(int ms)
{
    gDatabaseWaitMs = ms;
}

bool MoJuWizard::OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file,
                              const QString& table, const QString& replacement, int messageEntry, int waitMs)
{
    auto opens = [&]() {
        db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        return db.open();
    };

    // A file another process holds is busy, not broken: it is waited for and never replaced.
    QString error;
    QElapsedTimer waited;
    waited.start();
    DbState state = ProbeDatabase(file, table, qMin(gDatabaseWaitMs, 1000), &error);
    if (state == DbState::Busy) {
        LOG(INFO) << "database " << file.toStdString() << " is locked by another process; waiting up to "
                  << gDatabaseWaitMs / 1000.0 << " s";
        while (state == DbState::Busy && waited.elapsed() < gDatabaseWaitMs) {
            Wait(20);
            state = ProbeDatabase(file, table, static_cast<int>(std::clamp<qint64>(qint64(gDatabaseWaitMs) - waited.elapsed(), 1, 1000)), &error);
        }
    }
    if (state == DbState::Good && opens())
        return true;

    // The operator's language is not loaded yet: the message is in English.
    gpWarnBox->setText(gaLanStr[messageEntry][1]);
    gpWarnBox->exec();
    if (QSqlDatabase::contains(connection))
        db.close();
    if (state != DbState::Broken) {
        LOG(INFO) << "database " << file.toStdString() << " could not be read (" << error.toStdString()
                  << "); left as it is, running without it";
        return false;
    }
    const bool copied = SetAside(file) && QFile::copy(replacement, file);
    if (copied && ProbeDatabase(file, table, 1000, &error) == DbState::Good && opens()) {
        Wait(waitMs);
        SysAction::run(QStringLiteral("reboot"));
        return true;
    }
    // Rebooting onto a broken replacement would only start this again.
    LOG(INFO) << "database " << file.toStdString() << " is broken and its replacement "
              << replacement.toStdString() << " could not be used; running without it";
    return false;
}

void MoJuWizard::OpenDatabases()
{
    m_ParamUnread = !OpenDatabase(m_DbIn, QStringLiteral("dbIn"), QStringLiteral("PARAM.db"), QStringLiteral("sysparam"),
                                  QStringLiteral("./paraGroup/default/PARAM.db"), 160, 100);
    m_QueryIn = QSqlQuery(m_DbIn);
    OpenDatabase(m_DbRecord, QStringLiteral("dbRecord"), QStringLiteral("RECORD.db"), QStringLiteral("RECORD"),
                 QStringLiteral("RECORDNULL.db"), 135, 300);
    OpenDatabase(m_DbT, QStringLiteral("dbT"), QStringLiteral("SN.db"), QStringLiteral("sysparam"),
                 QStringLiteral("./paraGroup/default/SN.db"), 160, 100);
    m_QueryT = QSqlQuery(m_DbT);
}

void MoJuWizard::TellParamUnread()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { TellParamUnread(); }, Qt::QueuedConnection);
        return;
    }
    if (m_ParamUnreadTold)
        return;
    m_ParamUnreadTold = true;
    LOG(INFO) << "PARAM.db not read: the detection fails";
    InsertRecord(Lan(550));
    gpWarnBox->setText(Lan(550));
    gpWarnBox->show();
}

bool MoJuWizard::RetryParamFile()
{
    if (!m_ParamUnread)
        return false;
    // Never under an edit: the settings' working copy or the editing regions
    // would then stand for values the file does not hold.
    if (SettingsVisible() || m_PageState == PageState::AreaAdjust)
        return false;
    QString error;
    if (ProbeDatabase(QStringLiteral("PARAM.db"), QStringLiteral("sysparam"), 0, &error) != DbState::Good)
        return false;
    // The start may have left the connection unmade.
    if (!m_DbIn.isValid())
        m_DbIn = QSqlDatabase::contains(QStringLiteral("dbIn"))
                     ? QSqlDatabase::database(QStringLiteral("dbIn"), false)
                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
    m_DbIn.setDatabaseName(QStringLiteral("PARAM.db"));
    if (!m_DbIn.open())
        return false;
    m_QueryIn = QSqlQuery(m_DbIn);

    // The record: the settings a start takes over stay as they are until the next start.
    WizardPara loaded;
    const int detections = gDNum;
    int side = m_MouldSide;
    loaded.LoadDatafromFile(m_QueryIn, m_QueryT, &side);
    bool restart = false;
    if (loaded.m_SystemFunction != gpWPara->m_SystemFunction) {
        loaded.m_SystemFunction = gpWPara->m_SystemFunction;
        loaded.SetupDetections(&side);
        restart = true;
    }
    if (gDNum != detections) {
        gDNum = detections;
        restart = true;
    }
    restart = restart || loaded.m_MaxMoldNum != gTempNum || loaded.m_NgMaxNum != gPicNumNG
              || loaded.m_OkRecordMaxNum != gPicNumOK || loaded.m_SerialPort != gisCOM
              || loaded.m_EnableGrayChannel != gisGrayHue || 1 - loaded.m_ProhibitOptimize != gisCut
              || loaded.m_EnableColorCamera != gisColor;
    *gpWPara = loaded;
    m_MouldSide = side;

    // The regions of every complete view, anew, with their models.
    for (int c = 0; c < 8; ++c) {
        CammerWidget* v = m_CammerWidget[c];
        if (!v || !v->IsComplete())
            continue;
        auto fresh = std::make_unique<CammerSingleton>(v->m_LiveSet->m_Camera);
        for (auto& row : v->m_LiveMask)
            for (cv::Mat& m : row)
                m = cv::Mat();
        fresh->LoadDatafromFile(m_QueryIn, v->m_LiveMask);
        *v->m_LiveSet = *fresh;
        *v->m_EditSet = *fresh;
        v->BackMask();
        if (v->m_Recong)
            for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
                if (gpWPara->m_DetectEnable[d]) {
                    v->m_Recong->CreateShape(d);
                    v->m_Recong->VarTrain(d);
                }
        if (c < numCamera && IsEvaluated(c)) {
            v->SetExposeTime();
            v->SetAdjustPlus();
            v->SetSharp();
            v->SetContrast();
            v->SetGamma();
        }
    }
    CameraSetSpeed();

    m_ParamUnread = false;
    m_ParamUnreadTold = false;
    if (m_ParamRetryTimer)
        m_ParamRetryTimer->stop();
    LOG(INFO) << "PARAM.db read again: its record and regions are in force";
    InsertRecord(Lan(551));
    gpWarnBox->setText(restart ? Lan(551) + QStringLiteral("\r\n") + Lan(277) : Lan(551));
    gpWarnBox->show();
    return true;
}

void MoJuWizard::MakeImageSlots()
{
    // calloc hands large blocks out as untouched zero pages: a slot costs
    // memory only once an image is written into it.
    for (int c = 0; c < numCamera; ++c) {
        m_FrameCount[c] = m_LastFrameCount[c] = m_FPS[c] = 0;
        for (int d = 0; d < 8; ++d) {
            for (int k = 0; k < 2; ++k) {
                gpFailImage[c][d][k] = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(gImageLen) * 4, 1));
                gisSaveFail[c][d][k] = false;
            }
        }
    }
}

void MoJuWizard::MakeImageFolders()
{
    for (int c = 1; c <= numCamera; ++c) {
        for (int d = 1; d <= 8; ++d) {
            m_FailImageState[c - 1][d - 1] = 0;
            m_AlarmImageDir[c - 1][d - 1][0] = QDir(SaveFialImageThread::FolderPath(c - 1, d - 1, 0));
            m_AlarmImageDir[c - 1][d - 1][1] = QDir(SaveFialImageThread::FolderPath(c - 1, d - 1, 1));
            for (int k = 0; k < 2; ++k)
                if (!m_AlarmImageDir[c - 1][d - 1][k].exists())
                    QDir().mkpath(m_AlarmImageDir[c - 1][d - 1][k].path());
            const QString templ = QStringLiteral("./cammer%1%2").arg(c).arg(d);
            if (!QDir(templ).exists())
                QDir().mkpath(templ);
            const QString test = QStringLiteral("%1//cammer%2%3").arg(QStringLiteral("./originalimage")).arg(c).arg(d);
            if (!QDir(test).exists())
                QDir().mkpath(test);
        }
    }
}

void MoJuWizard::TimerLogout()
{
    m_LogoutTimer->stop();
    m_LoginLevel = LoginLevel::None;
}

void MoJuWizard::TimerLCD()
{
    m_LCDTimer->stop();
    LCDOnOff(0);
}

void MoJuWizard::TSClibrate()
{
    m_TSCTimer->stop();
    if (gCameraID != CameraKind::None)
        return;
    gpWarnBox->setText(Lan(370));
    gpWarnBox->show();
    m_TSCalibrate = 1;
}
