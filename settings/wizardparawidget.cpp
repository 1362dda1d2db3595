// The settings screen's frame: construction, opening and hiding, page
// switching and the painted title bar.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/choosecalinumwidget.h"
#include "kit/colorbutton.h"
#include "kit/editbox.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/modifytimewidget.h"
#include "kit/numberinput.h"
#include "settings/iowidget.h"
#include "screens/mojuwizard.h"

#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

// The size and MultiDetect members have no default value in the class, so they are set before the
// pages are built.
WizardParaWidget::WizardParaWidget(MoJuWizard* parent)
    : QWidget(parent)
    , m_Win(parent)
{
    // 1.
    m_Large = gShowW > 1024;
    // Unlike m_Large this includes 1024: on a screen of that width the Network page counts as
    // large while the rest is small.
    m_NetLarge = gShowW >= 1024;
    // Without a record the screen is built as if MultiDetect were off.
    m_MultiBuilt = gpWPara && gpWPara->m_SystemFunction == SystemFunction::MultiDetect;
    m_RowH = m_Large ? 50 : 30;
    m_Pitch = m_Large ? 60 : 35;

    // 2.
    if (m_Large)
        setGeometry(gShowW / 2 - 900, gShowH / 2 - 475, 1800, 950);
    else
        setGeometry(gShowW / 2 - 350, gShowH / 2 - 250, 700, 500);
    m_CommonFont = KitFont(QStringLiteral("wqy-microhei"), m_Large ? 25 : 16);

    // 3.
    BuildSystemPage();
    BuildCameraPage();
    BuildNetworkPage();
    BuildIOPage();
    BuildAdvancedPage();
    BuildRecordPage();
    BuildPageBar();
    FitCheckBoxes();
    WireConfirmation();

    // 4.
    m_AutoExposeTimer = new QTimer(this);
    connect(m_AutoExposeTimer, &QTimer::timeout, this, &WizardParaWidget::SlotAutoExposeTimeTimeout);

    // 5. The day files of the operation log are opened when a day is chosen.
    const QString db = QStringLiteral("dbList");
    // Adding a connection under a name already in use would replace the old one, so an existing
    // one is fetched instead; false keeps it from being opened here.
    m_RecordDb = QSqlDatabase::contains(db) ? QSqlDatabase::database(db, false)
                                            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db);

    // 6.
    m_IOWidget = new IOWidget(this);
    // A child not hidden explicitly would appear together with this screen.
    m_IOWidget->hide();
    connect(m_IOWidget, &IOWidget::SigResetReCheck1Text, this, &WizardParaWidget::ResetReCheck1Text);
    connect(m_IOWidget, &IOWidget::SigDoChangePage, this, &WizardParaWidget::DoChangePage);
    ConnectServices();
    m_RecordModel = nullptr;
    m_Page = SettingsPage::SystemParam;
    m_SimpleDisplay = false;

    // 7. Only the first word names the device.
    QFile serial(QStringLiteral("serialNB.txt"));
    // Reading stops at white space, so "AB12 spare" gives "AB12". Without the file the text stays
    // empty and the title bar shows none.
    if (serial.open(QIODevice::ReadOnly)) {
        QTextStream in(&serial);
        in >> m_SerialText;
    }

    // 8.
    m_ParaGroupDir.setPath(QStringLiteral("./paraGroup"));
    if (!m_ParaGroupDir.exists())
        QDir().mkpath(QStringLiteral("./paraGroup"));
    ParaGroupUpdateList();
}

WizardParaWidget::~WizardParaWidget()
{
    // Deleting a null pointer does nothing, so a box that was never created needs no test.
    delete m_ModifyTimeWidget;
    delete m_ChooseCaliNumWidget;
}

void WizardParaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void WizardParaWidget::showEvent(QShowEvent* event)
{
    // Back from a service page the controls still hold the operator's edits.
    if (!m_OnPage)
        WizardParaInit();
    // Cleared only after the test above, so that the next ordinary opening refills the controls.
    m_OnPage = false;
    QWidget::showEvent(event);
}

void WizardParaWidget::hideEvent(QHideEvent* event)
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    // A real closing makes the next opening start on the System page; leaving for a service page
    // keeps the current one.
    if (!m_OnPage)
        m_Page = SettingsPage::SystemParam;
    QWidget::hideEvent(event);
}

void WizardParaWidget::LeaveForPage()
{
    // Setting the flag on a hidden screen would make its next opening skip the refill.
    if (!isVisible())
        return;
    // Must come before hide(), which runs hideEvent at once, and that reads the flag to decide
    // whether to keep the page.
    m_OnPage = true;
    hide();
}

void WizardParaWidget::BackFromPage()
{
    // An alarm meanwhile closed the screen for good; its alarm page stays on top.
    if (!m_OnPage || m_Win->m_PageState == PageState::AlarmStop) {
        // Dropped here because no showEvent follows to clear it; the next opening then refills the
        // controls.
        m_OnPage = false;
        return;
    }
    // showEvent still finds m_OnPage set, leaves the edits alone and clears the flag itself.
    show();
    raise();
}

void WizardParaWidget::ResetReCheck1Text(const QString& text)
{
    m_EditReCheck->setText(text);
}

void WizardParaWidget::SlotToCommon()
{
    if (m_Page == SettingsPage::SystemParam)
        return;
    m_Page = SettingsPage::SystemParam;
    DoChangePage();
}

void WizardParaWidget::SlotToCamera()
{
    if (m_Page == SettingsPage::CameraParam)
        return;
    m_Page = SettingsPage::CameraParam;
    DoChangePage();
}

void WizardParaWidget::SlotToIO()
{
    // CheckRoot is asked only when the page would really change. If it refuses, m_Page is
    // untouched and the current page stays.
    if (m_Page == SettingsPage::InputOutput || !m_Win->CheckRoot())
        return;
    m_Page = SettingsPage::InputOutput;
    DoChangePage();
}

void WizardParaWidget::SlotToAdvance()
{
    if (m_Page == SettingsPage::AdvancedParam || !m_Win->CheckRoot())
        return;
    m_Page = SettingsPage::AdvancedParam;
    DoChangePage();
}

// Shows the page named by m_Page, so callers set that first. Everything is hidden before the
// chosen page shows its own controls, which keeps the previous page's controls from remaining on
// top.
void WizardParaWidget::DoChangePage()
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    HideAllControls();
    ShowPageBar(true);
    switch (m_Page) {
    case SettingsPage::SystemParam:
        ShowSystemPage();
        break;
    case SettingsPage::CameraParam:
        ShowCameraPage();
        break;
    case SettingsPage::NetworkParam:
        ShowNetworkPage();
        break;
    case SettingsPage::InputOutput:
        ShowIOPage();
        break;
    case SettingsPage::AdvancedParam:
        ShowAdvancedPage();
        break;
    case SettingsPage::OpRecord:
        // The casts give both list entries one type, which the braced list needs.
        for (QWidget* w : {static_cast<QWidget*>(m_RecordView), static_cast<QWidget*>(m_RecordDates)})
            w->show();
        break;
    default:
        break;
    }
    // Title, headings and labels are painted rather than being widgets, so a page change needs a
    // repaint as well.
    update();
}

void WizardParaWidget::HideAllControls()
{
    // The list holds the MultiDetect-only controls only when they were built.
    for (QWidget* w : m_PageControls)
        w->hide();
}

void WizardParaWidget::ShowPageBar(bool show)
{
    for (ColorButton* b : {m_BtnPageSystem, m_BtnPageCamera, m_BtnPageNetwork, m_BtnPageIO, m_BtnPageAdvanced,
                           m_BtnConfirm})
        b->setVisible(show);
}

// The background is left out in simple display. The Op-Record page has no painting of its own and
// gets just the background and the title bar.
void WizardParaWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_SimpleDisplay && gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    switch (m_Page) {
    case SettingsPage::SystemParam:
        PaintSystemPage(p);
        break;
    case SettingsPage::CameraParam:
        PaintCameraHeading(p);
        // In simple display the camera page ends with its heading; returning here leaves out the
        // title bar.
        if (m_SimpleDisplay)
            return;
        break;
    case SettingsPage::NetworkParam:
        PaintNetworkPage(p);
        break;
    case SettingsPage::InputOutput:
        PaintIOPage(p);
        break;
    case SettingsPage::AdvancedParam:
        PaintAdvancedPage(p);
        break;
    default:
        break;
    }
    PaintTitleBar(p);
}

// Draws the serial text at the left, the page title in the centre and the version at the right,
// all over the same strip.
void WizardParaWidget::PaintTitleBar(QPainter& p)
{
    const int h = m_Large ? 50 : 30;
    if (gpPixmapTitle)
        p.drawPixmap(QRect(0, 0, width(), h), *gpPixmapTitle);
    p.setPen(Qt::yellow);
    p.setFont(KitFont(QStringLiteral("times"), 14, 2));
    p.drawText(QRect(5, 0, width() - 5, h), Qt::AlignLeft | Qt::AlignVCenter, m_SerialText);

    p.setPen(QColor(255, 255, 255));
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 30 : 20));
    p.drawText(QRect(0, 0, width(), h), Qt::AlignCenter, PageTitle());

    p.setPen(Qt::yellow);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 32 : 20));
    // The version text begins this far from the right edge: at 1570 of 1800 on a large screen, at
    // 585 of 700 on a small one.
    const int left = m_Large ? 230 : 115;
    p.drawText(QRect(width() - left, 0, left, h), Qt::AlignLeft | Qt::AlignVCenter, VersionText());
}

QString WizardParaWidget::PageTitle() const
{
    // Indexed by the SettingsPage values, so the order must follow that enum: CameraParam is 1 and
    // takes entry 260. A new page needs an entry here and a wider bound below, or its title stays
    // empty.
    static const int kTitle[6] = {215, 260, 328, 259, 229, 206};
    return m_Page >= 0 && m_Page < 6 ? Lan(kTitle[m_Page]) : QString();
}

QString WizardParaWidget::VersionText() const
{
    // "T" marks a build that cuts the image.
    return QStringLiteral("%1%2").arg(gisCut ? QStringLiteral("T") : QStringLiteral("V"), QStringLiteral("13.0.27.10"));
}
