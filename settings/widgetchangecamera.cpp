/*
 * Gives each camera, up to eight, a new slot number through its own combo box. A selection goes
 * straight into the global gCamNO, so the choices are in force there before Confirm is pressed.
 * SlotOK refuses an order in which two cameras share a slot; otherwise it hides the page, saves
 * and then signals the shut-down. The constructor starts from the unchanged order, while a later
 * Open keeps the choices last made.
 */
#include "settings/widgetchangecamera.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "engine/engineglobals.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "screens/mojuwizard.h"
#include "settings/wizardparawidget.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

bool Small()
{
    // A screen exactly 1024 wide still gets the small layout.
    return gShowW <= 1024;
}

}  // namespace

int WidgetChangeCamera::RowH() const
{
    return Small() ? 30 : 50;
}

int WidgetChangeCamera::RowY(int i) const
{
    // The step is 35 on a small screen and 60 on a large one, so row 3 starts at 115 or 190.
    return 10 + i * (RowH() + (Small() ? 5 : 10));
}

WidgetChangeCamera::WidgetChangeCamera(MoJuWizard* parent)
    : QWidget(parent)
{
    const bool small = Small();
    if (small)
        setGeometry(gShowW / 2 - 200, gShowH / 2 - 165, 400, 330);
    else
        setGeometry(gShowW / 2 - 275, gShowH / 2 - 280, 550, 560);

    const QFont font = KitFont(QStringLiteral("times"), small ? 16 : 32, 2);
    // The combo array and the slot table below have eight entries, so further cameras get no row.
    const int n = std::min(numCamera, 8);
    for (int i = 0; i < n; ++i) {
        auto* c = new ComboBox(this);
        c->setFont(font);
        for (int k = 0; k < n; ++k)
            c->addItem(Lan(394).arg(k + 1), k);
        c->setGeometry(small ? 245 : 360, RowY(i), small ? 100 : 160, RowH());
        c->setItemHeight(RowH());
        // No slot is connected yet, so gCamNO is set by hand to agree with the combo.
        c->setCurrentIndex(i);
        gCamNO[i] = i;
        m_NumberCombo[i] = c;
    }
    // The signal carries the new index but not the combo it came from, so each camera needs a slot
    // of its own.
    void (WidgetChangeCamera::*set[8])(int) = {
        &WidgetChangeCamera::SetCameraNO0, &WidgetChangeCamera::SetCameraNO1, &WidgetChangeCamera::SetCameraNO2,
        &WidgetChangeCamera::SetCameraNO3, &WidgetChangeCamera::SetCameraNO4, &WidgetChangeCamera::SetCameraNO5,
        &WidgetChangeCamera::SetCameraNO6, &WidgetChangeCamera::SetCameraNO7};
    for (int i = 0; i < n; ++i)
        connect(m_NumberCombo[i], qOverload<int>(&QComboBox::currentIndexChanged), this, set[i]);

    // Where a ninth row would start, whatever the number of cameras.
    m_OkButton = new ColorButton(Lan(121), this, ColorButtonType::Normal);
    // Row 8 starts at 290 of 330 on a small screen and at 490 of 560 on a large one.
    m_OkButton->setGeometry(30, RowY(8), width() - 60, RowH());
    connect(m_OkButton, &QPushButton::clicked, this, &WidgetChangeCamera::SlotOK);
}

void WidgetChangeCamera::SetCameraNO(int camera, int index)
{
    gCamNO[camera] = index;
}

void WidgetChangeCamera::Open(QWidget* settingsScreen)
{
    // LeaveForPage keeps the unconfirmed edits for the return; another widget is merely hidden,
    // and null is accepted.
    if (auto* screen = qobject_cast<WizardParaWidget*>(settingsScreen))
        screen->LeaveForPage();
    else if (settingsScreen)
        settingsScreen->hide();
    show();
    raise();
}

void WidgetChangeCamera::SlotOK()
{
    const int n = std::min(numCamera, 8);
    // Each pair is compared once. With choices 0, 2, 2, 3 the second and third clash, the box
    // names slot 3 and the page stays open for correction.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (gCamNO[i] == gCamNO[j]) {
                gpWarnBox->setText(Lan(361).arg(gCamNO[i] + 1));
                gpWarnBox->exec();
                return;
            }
    hide();
    // Saved before the signal, because its receiver may end the program.
    SaveSN(0);
    emit SigShutDown();
}

void WidgetChangeCamera::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    const bool small = Small();
    p.setPen(Qt::yellow);
    p.setFont(KitFont(QStringLiteral("times"), small ? 20 : 32, 2));
    for (int i = 0; i < std::min(numCamera, 8); ++i)
        p.drawText(QRect(small ? 55 : 20, RowY(i), small ? 260 : 400, RowH()), Qt::AlignLeft | Qt::AlignVCenter,
                   Lan(395).arg(i + 1));
}
