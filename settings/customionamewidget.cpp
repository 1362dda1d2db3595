/*
 * Lets the user choose which function each of eight inputs and outputs carries. The combos are
 * filled by init() from the step dialog's arrays, and accept() writes them back there and into
 * gpWParaBak. Open() and accept() form a pair: one takes the settings screen away, the other
 * brings it back. Neither the constructor nor Open() loads the values, so init() has to run before
 * the page is first shown.
 */
#include "settings/customionamewidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"
#include "screens/mojuwizard.h"
#include "settings/iowidget.h"
#include "settings/wizardparawidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCell = 180;
constexpr int kCellH = 60;
constexpr int kOkH = 70;
constexpr int kGap = 10;
// The page at its own size: eight columns, four rows and the Confirm row.
constexpr int kPageW = 8 * kCell + 7 * kGap + 2 * kGap;
// Five rows have four gaps between them, plus a margin at each end: 240 + 70 + 40 + 20 = 370. The
// width comes out the same way at 1440 + 70 + 20 = 1530.
constexpr int kPageH = 4 * kCellH + kOkH + 4 * kGap + 2 * kGap;

}  // namespace

// Turns a size of the full layout into screen pixels, rounded to the nearest. m_Scale must be set
// before the first call.
int CustomIONameWidget::S(double v) const
{
    return static_cast<int>(std::lround(v * m_Scale));
}

CustomIONameWidget::CustomIONameWidget(MoJuWizard* parent)
    : QWidget(parent)
{
    // The settings screen and its step dialog exist by now (start-up step 20).
    m_IOWidget = parent->m_WizardParaWidget ? parent->m_WizardParaWidget->m_IOWidget : nullptr;
    // Taken from m_Parent, not from the dialog's Qt parent, which on a small screen is the whole
    // window.
    m_SettingsWidget = m_IOWidget ? m_IOWidget->m_Parent : nullptr;

    // Never enlarges. A 1280 x 800 screen gives min(1, 0.837, 2.16) = 0.837, so a cell of 180
    // becomes 151 and a gap of 10 becomes 8; eight cells, seven gaps and two margins then fill
    // 1208 + 56 + 16 = 1280.
    m_Scale = std::min({1.0, static_cast<double>(gShowW) / kPageW, static_cast<double>(gShowH) / kPageH});

    m_Layout = new QGridLayout(this);
    m_Layout->setSpacing(S(kGap));
    m_Layout->setContentsMargins(S(kGap), S(kGap), S(kGap), S(kGap));
    // The page takes its size from the layout, so no geometry is set by hand.
    m_Layout->setSizeConstraint(QLayout::SetFixedSize);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(pal);

    const QFont font = KitFont(QStringLiteral("wqy-microhei"), S(30));
    const int lan = gLan == 1 ? 1 : 0;
    auto label = [&](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFixedSize(S(kCell), S(kCellH));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(font);
        return l;
    };
    // Items are added in the order of the function numbers, so a combo's index is the number that
    // init() and accept() exchange with the arrays.
    auto combo = [&](int count, QString (*name)(int)) {
        auto* c = new ComboBox(this);
        c->setFixedSize(S(kCell), S(kCellH));
        c->setFont(font);
        for (int v = 0; v < count; ++v)
            c->addItem(name(v));
        return c;
    };
    for (int k = 0; k < 8; ++k) {
        m_InputLabel[k] = label(gCustomInputName[k][lan]);
        m_InputCombo[k] = combo(InputFunction::Count, &InputFunctionName);
        m_OutputLabel[k] = label(gCustomOutputName[k][lan]);
        m_OutputCombo[k] = combo(OutputFunction::Count, &OutputFunctionName);
        m_Layout->addWidget(m_InputLabel[k], 0, k);
        m_Layout->addWidget(m_InputCombo[k], 1, k);
        m_Layout->addWidget(m_OutputLabel[k], 2, k);
        m_Layout->addWidget(m_OutputCombo[k], 3, k);
    }
    m_OkButton = new ColorButton(Lan(121), this, ColorButtonType::Normal);
    m_OkButton->setFixedSize(S(kCell), S(kOkH));
    m_Layout->addWidget(m_OkButton, 4, 7);
    connect(m_OkButton, &QPushButton::clicked, this, &CustomIONameWidget::accept);
    // Lays the page out now, so its size is known when showEvent() centres it.
    m_Layout->activate();
}

void CustomIONameWidget::init()
{
    // The step dialog's arrays come first, as they may hold choices not yet in gpWPara. With
    // neither source the combos stay as they are.
    const int* in = m_IOWidget ? m_IOWidget->m_InputFunc : (gpWPara ? gpWPara->m_InputFunc : nullptr);
    const int* out = m_IOWidget ? m_IOWidget->m_OutputFunc : (gpWPara ? gpWPara->m_OutputFunc : nullptr);
    if (!in || !out)
        return;
    for (int k = 0; k < 8; ++k) {
        m_InputCombo[k]->setCurrentIndex(in[k]);
        m_OutputCombo[k]->setCurrentIndex(out[k]);
    }
}

void CustomIONameWidget::Open()
{
    // The settings screen has its own way of leaving for a page, matched by BackFromPage() in
    // accept(). Any other widget is simply hidden.
    if (auto* screen = qobject_cast<WizardParaWidget*>(m_SettingsWidget))
        screen->LeaveForPage();
    else if (m_SettingsWidget)
        m_SettingsWidget->hide();
    show();
    raise();
}

void CustomIONameWidget::accept()
{
    for (int k = 0; k < 8; ++k) {
        const int in = m_InputCombo[k]->currentIndex();
        const int out = m_OutputCombo[k]->currentIndex();
        // gpWPara is not written here; the choices go to the dialog's arrays and the working
        // record.
        if (m_IOWidget) {
            m_IOWidget->m_InputFunc[k] = in;
            m_IOWidget->m_OutputFunc[k] = out;
        }
        if (gpWParaBak) {
            gpWParaBak->m_InputFunc[k] = in;
            gpWParaBak->m_OutputFunc[k] = out;
        }
    }
    hide();
    // Only after the loop above, because resetName() reads its captions from the arrays just
    // written.
    if (m_IOWidget)
        for (IOCheckComBO* row : m_IOWidget->m_Rows)
            row->resetName();
    if (auto* screen = qobject_cast<WizardParaWidget*>(m_SettingsWidget))
        screen->BackFromPage();
    else if (m_SettingsWidget)
        m_SettingsWidget->show();
}

void CustomIONameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
}

void CustomIONameWidget::showEvent(QShowEvent* event)
{
    // Centred on each show, so a window resized in between is followed. The position is relative
    // to the parent.
    if (QWidget* win = parentWidget())
        move((win->width() - width()) / 2, (win->height() - height()) / 2);
    QWidget::showEvent(event);
}
