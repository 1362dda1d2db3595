/*
 * Builds a settings box whose pages share one window. The constructor creates the controls once
 * and hidden; hideshow then shows those of one page and records it in m_CurPage, which paintEvent
 * reads to draw that page's labels. RunOnRecord is the modal round trip: record to controls, exec,
 * and controls back to the record on acceptance. The Wi-Fi and server fields take no part in that
 * trip, since their own buttons act on them. Positions exist in a large and a small set, chosen
 * once at construction.
 */
#include "network/othernetwidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editip.h"
#include "kit/kitfont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QFontMetrics>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <cstring>

namespace {

constexpr int kNumPad = 5;    // the edit opens the digit keypad
constexpr int kCharPad = 6;   // the edit opens the keyboard
// StoreText clears and fills exactly this many bytes, so every field passed to it must be at least
// this long.
constexpr int kField = 100;   // bytes of a text field of the record

// The fixed headers and widths of the reminder table, in both languages.
const char* const kRemindHeaders[5] = {"操作者", "创建时间", "提醒时间", "持续时间(min)", "提醒事项名称"};
// Together 1100 pixels: they fit the 1400 wide table of the large layout, while the 500 wide one
// has to scroll sideways.
const int kRemindWidths[5] = {150, 200, 200, 150, 400};

// A text into a character field: Latin-1 or UTF-8, at most size-1 bytes,
// never cut inside a character, zero-terminated.
void StoreText(char* field, const QString& text, bool utf8)
{
    // Latin-1 has one byte per character, so a plain cut at 99 cannot split one; characters
    // outside Latin-1 are lost in the conversion. UTF-8 needs FitUtf8 to find the cut.
    QByteArray bytes = utf8 ? text.toUtf8() : text.toLatin1();
    bytes.truncate(utf8 ? OtherNetWidget::FitUtf8(bytes, kField) : kField - 1);
    // Clearing the whole field supplies the terminating zero, as at most 99 bytes follow, and
    // leaves no tail of a longer earlier text.
    std::memset(field, 0, kField);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString ReadText(const char* field, bool utf8)
{
    // The bounded length keeps the read inside the field even when it holds no zero byte.
    const int n = static_cast<int>(::strnlen(field, kField));
    return utf8 ? QString::fromUtf8(field, n) : QString::fromLatin1(field, n);
}

}  // namespace

int OtherNetWidget::FitUtf8(const QByteArray& utf8, int size)
{
    // One byte is reserved for the zero, so `size` must be at least 1. With size 100 and 104 bytes
    // of two-byte characters, n starts at 99; byte 99 is the second half of a character, so the
    // loop steps back and 98 is returned. With three-byte characters byte 99 starts a new one, and
    // 99 stands.
    int n = static_cast<int>(std::min<qsizetype>(utf8.size(), size - 1));
    // When the whole text fits, n is one past the last byte, so this return must come before the
    // loop looks at that position.
    if (n == utf8.size())
        return n;
    // Back to the first byte of the character that would be cut.
    while (n > 0 && (static_cast<unsigned char>(utf8.at(n)) & 0xC0) == 0x80)
        --n;
    return n;
}

OtherNetWidget::OtherNetWidget(QWidget* parent)
    : ChooseBox(parent)
{
    const bool large = IsLargeScreen();
    // The values follow the field order of Measures. y0 and step put the label rows at 50, 140,
    // 230 and so on in the large layout and at 10, 60, 110 in the small one. The control
    // rectangles below repeat these numbers by hand, so a change here has to be made there too.
    m_M = large ? Measures{20, 300, 50, 90, 50, 300, 30} : Measures{5, 150, 10, 50, 40, 200, 20};
    const QSize box = large ? QSize(1800, 950) : QSize(700, 500);
    // The subtracted numbers are half the box size, which centres it on the screen: 900 and 475
    // for 1800 by 950, 350 and 250 for 700 by 500.
    setGeometry(large ? QRect(QPoint(gShowW / 2 - 900, gShowH / 2 - 475), box)
                      : QRect(QPoint(gShowW / 2 - 350, gShowH / 2 - 250), box));

    // Rectangles of the controls: large and small layout.
    auto at = [large](QRect l, QRect s) { return large ? l : s; };
    const QFont micro = KitFont(QStringLiteral("wqy-microhei"), m_M.font);
    const QFont wenq = KitFont(QStringLiteral("wenquanyi"), m_M.font);
    // The helpers make each control a child of the box, which then owns it, and hide it so that
    // nothing shows before hideshow picks a page.
    auto edit = [this](int flags, const QFont& font, QRect r) {
        auto* e = new Edit(flags, this, 1);
        e->setFont(font);
        e->setGeometry(r);
        e->hide();
        return e;
    };
    auto check = [this, &micro](const QString& text, QRect r) {
        auto* c = new CheckBox(this, text);
        c->setFont(micro);
        c->setGeometry(r);
        c->hide();
        return c;
    };
    auto button = [this](const QString& text, QRect r) {
        auto* b = new ColorButton(text, this, ColorButtonType::Normal);
        b->setGeometry(r);
        b->hide();
        return b;
    };

    m_ChkAlarmSms = check(Lan(429), at({300, 50, 300, 50}, {150, 10, 200, 40}));
    m_EditTechName = edit(kCharPad, wenq, at({550, 140, 300, 50}, {300, 60, 200, 40}));
    m_EditTechPhone = edit(kNumPad, wenq, at({550, 230, 300, 50}, {300, 110, 200, 40}));
    // Same rectangle as the alarm check box: pages reuse the same places, which works because
    // hideshow never leaves two pages visible.
    m_ChkNgVideo = check(Lan(430), at({300, 50, 300, 50}, {150, 10, 200, 40}));

    m_CmbProduct = new ComboBox(this);
    m_CmbProduct->setFont(micro);
    m_CmbProduct->setGeometry(at({550, 50, 300, 50}, {300, 10, 200, 40}));
    m_CmbProduct->m_View->setFixedWidth(large ? 400 : 300);
    m_CmbProduct->setItemHeight(large ? 50 : 40);
    m_CmbProduct->hide();
    m_BtnGetProduct = button(Lan(433), at({900, 50, 300, 50}, {550, 10, 150, 40}));
    m_EditOperator = edit(kCharPad, wenq, at({550, 140, 300, 50}, {300, 60, 200, 40}));
    m_EditCavity = edit(kNumPad, wenq, at({550, 230, 300, 50}, {300, 110, 200, 40}));
    m_EditCapacity = edit(kNumPad, wenq, at({550, 320, 300, 50}, {300, 160, 200, 40}));
    m_EditBatch = edit(kNumPad, wenq, at({550, 410, 300, 50}, {300, 210, 200, 40}));
    m_BtnResetStatistics = button(Lan(438), at({300, 500, 300, 50}, {150, 260, 200, 40}));

    m_EditWifiName = edit(kCharPad, micro, at({550, 50, 300, 50}, {300, 10, 200, 40}));
    m_EditWifiPassword = edit(kCharPad, wenq, at({550, 140, 300, 50}, {300, 60, 200, 40}));
    m_EditWifiPassword->setEchoMode(QLineEdit::Password);
    m_BtnUpdateWifi = button(Lan(444), at({300, 230, 300, 50}, {150, 110, 200, 40}));

    auto address = [this](const QString& title, QRect r) {
        auto* ip = new EditIP(title, this);
        // The row is lower than the editor's own height: no margins, the
        // octets as high as the row allows.
        ip->m_Layout->setContentsMargins(0, 0, 0, 0);
        for (Edit* o : ip->m_Octet)
            o->setFixedHeight(std::min(o->height(), r.height()));
        ip->setFixedHeight(r.height());
        ip->setGeometry(r.x(), r.y(), r.width(), r.height());
        ip->hide();
        return ip;
    };
    m_IpInfoServer = address(Lan(450), at({300, 50, 750, 50}, {150, 10, 375, 40}));
    m_IpFileServer = address(Lan(451), at({300, 140, 750, 50}, {150, 60, 375, 40}));
    m_EditInfoPort = edit(kNumPad, micro, at({1200, 65, 150, 50}, {600, 10, 75, 40}));
    m_EditFilePort = edit(kNumPad, micro, at({1200, 155, 150, 50}, {600, 60, 75, 40}));
    m_BtnUpdateServer = button(Lan(453), at({300, 230, 300, 50}, {150, 110, 200, 40}));

    m_RemindView = new QTableView(this);
    // The model belongs to the view and goes with it. Its five columns have the order of the
    // headers, the widths and the keys cnt_reset_remind reads.
    m_RemindModel = new QStandardItemModel(0, 5, m_RemindView);
    for (int c = 0; c < 5; ++c)
        m_RemindModel->setHorizontalHeaderItem(c, new QStandardItem(QString::fromUtf8(kRemindHeaders[c])));
    m_RemindView->setModel(m_RemindModel);
    for (int c = 0; c < 5; ++c)
        m_RemindView->setColumnWidth(c, kRemindWidths[c]);
    m_RemindView->horizontalHeader()->setFont(KitFont(QStringLiteral("wqy-microhei"), 15));
    // Fixed sections keep the widths set above; the user cannot drag them.
    m_RemindView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_RemindView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows a finger can tell apart; the row numbers say nothing.
    m_RemindView->verticalHeader()->hide();
    m_RemindView->verticalHeader()->setDefaultSectionSize(large ? 40 : 30);
    m_RemindView->horizontalHeader()->setFixedHeight(large ? 40 : 30);
    m_RemindView->setGeometry(at({300, 50, 1400, 700}, {150, 10, 500, 400}));
    m_RemindView->hide();

    // The timer is only made and connected here, not started; SlotCloseWgt stops it.
    m_PortTimer = new QTimer(this);
    connect(m_PortTimer, &QTimer::timeout, this, &OtherNetWidget::SlotTimerChk);

    // Menu column, pages 1 to 7 from the top.
    const int mx = large ? 40 : 10, my = large ? 40 : 10, mstep = large ? 100 : 55;
    const QSize msize = large ? QSize(200, 80) : QSize(100, 50);
    // Addresses of the members, so that the loop can assign them. The order has to match
    // `captions` and the page numbers of `type`, since a button's place in the column is its page.
    ColorButton** menu[7] = {&m_BtnTel, &m_BtnNgVideo, &m_BtnStatistics, &m_BtnWifi,
                             &m_BtnServer, &m_BtnRemind, &m_BtnPortState};
    const int captions[7] = {425, 426, 431, 443, 449, 456, 525};
    for (int i = 0; i < 7; ++i) {
        *menu[i] = new ColorButton(Lan(captions[i]), this, ColorButtonType::Normal);
        (*menu[i])->setGeometry(QRect(QPoint(mx, my + i * mstep), msize));
    }
    connect(m_BtnTel, &QPushButton::clicked, this, &OtherNetWidget::SlotTel);
    connect(m_BtnNgVideo, &QPushButton::clicked, this, &OtherNetWidget::SlotNgVideo);
    connect(m_BtnStatistics, &QPushButton::clicked, this, &OtherNetWidget::SlotStatistics);
    connect(m_BtnWifi, &QPushButton::clicked, this, &OtherNetWidget::SlotWifi);
    connect(m_BtnServer, &QPushButton::clicked, this, &OtherNetWidget::SlotServer);
    connect(m_BtnRemind, &QPushButton::clicked, this, &OtherNetWidget::SlotRemind);
    connect(m_BtnPortState, &QPushButton::clicked, this, &OtherNetWidget::SlotStartChk);
    connect(m_BtnGetProduct, &QPushButton::clicked, this, &OtherNetWidget::SlotGetProductName);
    connect(m_BtnResetStatistics, &QPushButton::clicked, this, &OtherNetWidget::SlotResetStatistics);
    connect(m_BtnUpdateWifi, &QPushButton::clicked, this, &OtherNetWidget::SlotUpdateWifi);
    connect(m_BtnUpdateServer, &QPushButton::clicked, this, &OtherNetWidget::SlotUpdateServer);

    // The base's buttons as Confirm and Return, bottom right.
    m_YesButton->setText(Lan(121));
    m_NoButton->setText(Lan(58));
    // Uses the size set at the top of the constructor. Large: Return at 1250, 800 and Confirm at x
    // 1250 + 250 + 20 = 1520. Small: Return at 350, 430 and Confirm at x 505.
    const QPoint ret = large ? QPoint(width() - 550, height() - 150) : QPoint(width() - 350, height() - 70);
    m_NoButton->move(ret);
    m_YesButton->move(ret.x() + (large ? 250 : 150) + m_M.m, ret.y());

    hide();
}

QRect OtherNetWidget::Row(int r, int x, int w) const
{
    // In the large layout row 3 starts at 50 + 2 * 90 = 230, the same height as the phone number's
    // edit.
    return QRect(x, m_M.y0 + (r - 1) * m_M.step, w, m_M.rowH);
}

void OtherNetWidget::hideshow(type page)
{
    // Indexed by page number, with one row for each value of `type`. Places a row does not fill
    // are null pointers, hence the tests in both loops. A new page control must be listed here, or
    // it is never shown or hidden by a page change.
    QWidget* const pages[8][7] = {
        {},
        {m_ChkAlarmSms, m_EditTechName, m_EditTechPhone},
        {m_ChkNgVideo},
        {m_CmbProduct, m_BtnGetProduct, m_EditOperator, m_EditCavity, m_EditCapacity, m_EditBatch,
         m_BtnResetStatistics},
        {m_EditWifiName, m_EditWifiPassword, m_BtnUpdateWifi},
        {m_IpInfoServer, m_IpFileServer, m_EditInfoPort, m_EditFilePort, m_BtnUpdateServer},
        {m_RemindView},
        {},
    };
    // Hiding every page rather than just the current one makes the result independent of what was
    // shown before.
    for (const auto& controls : pages)
        for (QWidget* w : controls)
            if (w)
                w->hide();
    const int p = static_cast<int>(page);
    if (p >= NoPage && p <= PortState) {
        for (QWidget* w : pages[p])
            if (w)
                w->show();
        m_CurPage = p;
    }
    // The labels are painted, not widgets, so a page change needs a repaint to replace them.
    update();
}

void OtherNetWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(rect(), *gpPixmapBG);
    p.setPen(Qt::yellow);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_M.font));
    // A label ends where its edit begins: a long one is drawn smaller
    // rather than run under the field.
    const int editX = m_EditTechName->x();
    // `room` is the width up to the field less a gap of 4: 550 - 300 - 4 = 246 in the large
    // layout, 146 in the small one. The size shrinks a point at a time and stops at 10, even if
    // the text is still too wide.
    auto label = [&](const QRect& r, int entry, int room) {
        const QString& text = Lan(entry);
        int points = m_M.font;
        QFont f = KitFont(QStringLiteral("wqy-microhei"), points);
        while (points > 10 && QFontMetrics(f).horizontalAdvance(text) > room)
            f = KitFont(QStringLiteral("wqy-microhei"), --points);
        p.setFont(f);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    const int x0 = m_M.x0, W = m_M.W;
    switch (m_CurPage) {
    case Tel:
        // Row 1 holds the check box, which carries its own text, so the labels start at row 2.
        label(Row(2, x0, W), 427, editX - x0 - 4);
        label(Row(3, x0, W), 428, editX - x0 - 4);
        break;
    case Statistics: {
        // One entry per row, in the order product, operator, cavity, capacity, batch.
        const int entries[5] = {432, 434, 435, 436, 437};
        for (int r = 0; r < 5; ++r)
            label(Row(r + 1, x0, W), entries[r], editX - x0 - 4);
        break;
    }
    case Wifi:
        label(Row(1, x0, W), 445, editX - x0 - 4);
        label(Row(2, x0, W), 446, editX - x0 - 4);
        break;
    case Server: {
        const bool large = IsLargeScreen();
        // The label stands between the address editor and the port field. Large: x is 300 + 780 =
        // 1080, right of the editor's end at 1050, and 1200 - 1080 - 4 = 116 pixels remain. Small:
        // x is 540 after an end at 525, with 56 pixels left.
        const int x = large ? x0 + W * 26 / 10 : x0 + 390;
        const int w = large ? W : 150;
        // The height comes from the port field and not from Row, because in the large layout the
        // port fields sit 15 pixels below their address rows.
        for (const Edit* port : {m_EditInfoPort, m_EditFilePort})
            label(QRect(x, port->y(), w, m_M.rowH), 452, port->x() - x - 4);
        break;
    }
    case PortState: {
        int k = 0;
        // A QMap iterates in key order, so a port keeps its row between repaints as long as the
        // set of names stays the same.
        for (auto it = m_PortActive.cbegin(); it != m_PortActive.cend(); ++it, ++k) {
            const int y = m_M.y0 + k * m_M.step;
            // Pen and font are set again for each row, since the previous row left the wide pen of
            // its dot behind.
            p.setPen(Qt::yellow);
            p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_M.font));
            p.drawText(QRect(x0, y, W, m_M.rowH), Qt::AlignLeft | Qt::AlignVCenter, it.key());
            const QColor c = it.value() ? QColor(Qt::green) : QColor(Qt::gray);
            p.setPen(QPen(c, 4));
            p.setBrush(c);
            p.drawEllipse(QRect(x0 + W - 100, y + 10, 20, 20));
            p.setBrush(Qt::NoBrush);
        }
        break;
    }
    // The remaining pages have no painted labels; their controls carry their own texts or headers.
    default:
        break;
    }
}

void OtherNetWidget::showEvent(QShowEvent* event)
{
    // The box keeps its own size and place (the question box would centre
    // itself at its smaller size).
    ComeUpOnTop(this);
    QDialog::showEvent(event);
}

void OtherNetWidget::SlotTel()
{
    hideshow(Tel);
}

void OtherNetWidget::SlotNgVideo()
{
    hideshow(NgVideo);
}

void OtherNetWidget::SlotStatistics()
{
    // Only sends a request. The combo box shows its present entries until cnt_reset_product takes
    // an answer.
    SlotGetProductName();
    hideshow(Statistics);
}

void OtherNetWidget::SlotRemind()
{
    // Asks anew on each press. The answer fills the table only while the box is visible and this
    // page is current.
    SlotGetRemindList();
    hideshow(Remind);
}

void OtherNetWidget::SlotCloseWgt()
{
    // Stopping a timer that is not running does nothing, so this can be called whether or not a
    // check was started.
    m_PortTimer->stop();
}

int OtherNetWidget::RunOnRecord(WizardPara* record)
{
    m_ChkAlarmSms->setValue(record->m_CntNetAlarmSms);
    // The last argument is the field's encoding: Latin-1 for the technician's name and number,
    // UTF-8 for operator and product. StoreText below must be given the same choice for each
    // field, or the text comes back garbled.
    m_EditTechName->setText(ReadText(record->m_CntNetMsgTechName, false));
    m_EditTechPhone->setText(ReadText(record->m_CntNetMsgTechNum, false));
    m_EditOperator->setText(ReadText(record->m_CntNetOperator, true));
    m_ChkNgVideo->setValue(record->m_CntNetNgVideo);
    // The list starts with the stored product alone; cnt_reset_product keeps that entry first when
    // the service's names arrive.
    m_CmbProduct->clear();
    m_CmbProduct->addItem(ReadText(record->m_CntNetProName, true));
    m_EditCavity->setText(QString::number(record->m_CntNetProCavity));
    m_EditCapacity->setText(QString::number(record->m_CntNetProCapacity));
    m_EditBatch->setText(QString::number(record->m_CntNetProBatch));

    hideshow(Tel);
    // exec runs its own event loop, so slots and service answers can change the controls before it
    // returns. The record stays untouched until then.
    const int result = exec();
    if (result == QDialog::Accepted) {
        record->m_CntNetAlarmSms = m_ChkAlarmSms->value();
        record->m_CntNetNgVideo = m_ChkNgVideo->value();
        StoreText(record->m_CntNetMsgTechName, m_EditTechName->text(), false);
        StoreText(record->m_CntNetMsgTechNum, m_EditTechPhone->text(), false);
        StoreText(record->m_CntNetOperator, m_EditOperator->text(), true);
        StoreText(record->m_CntNetProName, m_CmbProduct->currentText(), true);
        // toInt gives 0 for an empty, non-numeric or overflowing text, and that 0 is stored.
        record->m_CntNetProCavity = m_EditCavity->text().toInt();
        record->m_CntNetProCapacity = m_EditCapacity->text().toInt();
        record->m_CntNetProBatch = m_EditBatch->text().toInt();
    }
    SlotCloseWgt();
    return result;
}
