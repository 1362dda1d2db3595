/*
 * Builds the column of command buttons at the right screen edge and decides which of its parts are
 * visible. The constructor creates the controls once, with sizes taken from the screen width, and
 * connects the buttons straight to slots of the window. After that ShowHide does the switching
 * from two sources: m_ShowFlag for the panel and its commands, and the parameters for the manual
 * triggers. The hide timer ends a showing by clearing the flag and calling ShowHide again.
 */
#include "screens/indexbutton.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"
#include "screens/mojuwizard.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

// Panel width, logo height, button height, first row and row pitch.
struct PanelSize {
    // P is the width of the whole panel and B the height of one button. Row r starts at y0 + r *
    // pitch, so on a wide screen row 7 starts at 110 + 7 * 84 = 698 and ends at 781.
    int P, logoW, logoH, B, y0, pitch;
};

PanelSize Size()
{
    // A screen exactly 1024 wide still gets the small layout.
    if (gShowW > 1024)
        return {240, 230, 110, 83, 110, 84};
    return {120, 120, 50, 50, 50, 55};
}

}  // namespace

IndexButton::IndexButton(MoJuWizard* parent)
    : QWidget(parent)
{
    // 1.
    m_HasLogo = false;
    m_ShowFlag = false;
    const PanelSize z = Size();

    // 2. The maker's logo, when the installation has one.
    QString logo;
    if (QFileInfo::exists(QStringLiteral("./images/logo2.bmp")))
        logo = QStringLiteral("./images/logo2.bmp");
    else if (QFileInfo::exists(QStringLiteral("./images/logo2.png")))
        logo = QStringLiteral("./images/logo2.png");
    if (!logo.isEmpty()) {
        // QPixmap is no QObject, so the widget tree does not free it; the destructor does. An
        // unreadable file leaves m_HasLogo false and no label, which is why ShowHide tests the
        // flag before it touches the label.
        m_LogoPixmap = new QPixmap(logo);
        if (!m_LogoPixmap->isNull()) {
            m_LogoLabel = new QLabel(this);
            m_LogoLabel->setGeometry(0, 0, z.logoW, z.logoH);
            m_LogoLabel->setScaledContents(true);
            m_LogoLabel->setPixmap(*m_LogoPixmap);
            m_HasLogo = true;
        }
    }

    // 3. Buttons and the combo, row by row.
    auto row = [&](int r) { return z.y0 + r * z.pitch; };
    auto button = [&](int entry, int r, void (MoJuWizard::*slot)()) {
        // A caption too long for its button (a narrow one, a long English
        // word) shrinks instead of being cut.
        auto* b = new FitButton(Lan(entry), this);
        b->m_Type = ColorButtonType::Panel;
        b->setGeometry(0, row(r), z.P, z.B);
        connect(b, &QPushButton::clicked, parent, slot);
        return b;
    };
    m_ReturnButton = button(126, 0, &MoJuWizard::SlotReturn);
    m_StartStopButton = button(127, 1, &MoJuWizard::SlotStartStop);
    m_SystemParaButton = button(215, 2, &MoJuWizard::SlotSystemPara);
    m_ReTrainButton = button(129, 3, &MoJuWizard::SlotReTrain);
    m_AdjustAreaButton = button(130, 4, &MoJuWizard::SlotAdjustArea);
    m_HelpButton = button(111, 5, &MoJuWizard::SlotHelp);
    m_MuliManualTrigButton = button(516, 6, &MoJuWizard::SlotMuliManualTrig);
    // Row 6 has two uses: this button with the combo beside it, or manual trigger 1 across the
    // full width. ShowHide tests multi-detection in opposite ways for them, so they do not show
    // together.
    m_MuliManualTrigButton->setGeometry(0, row(6), z.P - 100, z.B);
    m_TrigCombo = new ComboBox(this);
    m_TrigCombo->setGeometry(z.P - 100, row(6), 100, z.B);
    m_TrigCombo->setFont(KitFont(QStringLiteral("wqy-microhei"), 33));
    m_TrigCombo->setItemHeight(z.B - 10);
    m_ManualTrig1Button = button(132, 6, &MoJuWizard::SlotManualTrig1);
    m_ManualTrig0Button = button(131, 7, &MoJuWizard::SlotManualTrig0);

    // 4. Started by every press on a camera view.
    m_HideTimer = new QTimer(this);
    connect(m_HideTimer, &QTimer::timeout, this, &IndexButton::SlotShowHideTimeout);

    // 5. The full height of the right screen edge.
    setGeometry(gShowW - z.P, 0, z.P, gShowH);

    // 6.
    ShowHide(0);
    // The combo is filled from gpWPara, which must therefore exist before the panel is created.
    ResetComboChooseManualTrig();
}

IndexButton::~IndexButton()
{
    delete m_LogoPixmap;
}

void IndexButton::ShowHide(int mode)
{
    // The manual trigger controls are left out on purpose, since the parameters alone decide about
    // them at the end of ShowHide.
    auto commands = [this](bool show) {
        if (m_HasLogo)
            m_LogoLabel->setVisible(show);
        for (QWidget* b : {m_ReTrainButton, m_StartStopButton, m_AdjustAreaButton, m_HelpButton,
                           m_SystemParaButton, m_ReturnButton})
            b->setVisible(show);
    };
    switch (mode) {
    case 0:
        commands(true);
        hide();
        break;
    case 1:
        setVisible(m_ShowFlag);
        break;
    case 2:
        // The panel itself stays as it is, so the manual triggers can remain in reach while the
        // commands are hidden.
        commands(m_ShowFlag);
        break;
    default:
        break;
    }
    const WizardPara& p = *gpWPara;
    const bool snap = p.m_SnapShot != 0;
    const bool multi = p.m_SystemFunction == SystemFunction::MultiDetect;
    m_ManualTrig0Button->setVisible(snap && p.m_EnableProdDetect != 0 && !multi);
    m_ManualTrig1Button->setVisible(snap && !multi);
    m_TrigCombo->setVisible(snap && multi);
    m_MuliManualTrigButton->setVisible(snap && multi);
}

int IndexButton::CurChooseTrig() const
{
    // Items are added in detection order, so the index is the detection number from 0: the third
    // item gives 2.
    return m_TrigCombo->currentIndex();
}

void IndexButton::ResetComboChooseManualTrig()
{
    // Cleared first, so a repeated call rebuilds the list and does not append to it. A count of 3
    // takes texts 477 to 479; above 8 the rest is dropped.
    m_TrigCombo->clear();
    for (int i = 0; i < gpWPara->m_DetectNum && i < 8; ++i)
        m_TrigCombo->addItem(Lan(477 + i));
}

void IndexButton::SlotShowHideTimeout()
{
    // The flag has to fall first, because mode 1 takes the panel's visibility from it.
    m_ShowFlag = false;
    ShowHide(1);
    m_HideTimer->stop();
}

void IndexButton::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores the press, so one that lands between the buttons passes on to the
    // parent widget.
    QWidget::mousePressEvent(event);
}

void IndexButton::paintEvent(QPaintEvent*)
{
}
