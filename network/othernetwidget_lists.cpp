// The product and reminder lists of the plant service.
#include "network/othernetwidget.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"

#include <QDateTime>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>

#include <cjson/cJSON.h>

#include <memory>

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

Json Parse(const QString& body)
{
    const QByteArray utf8 = body.toUtf8();
    // Null when the text is not valid JSON. The length is passed, so the parser does not depend on
    // a terminating zero. The pointer frees the whole tree, so items taken from it are valid only
    // while it lives.
    return Json(cJSON_ParseWithLength(utf8.constData(), static_cast<size_t>(utf8.size())), &cJSON_Delete);
}

QString Text(const cJSON* item)
{
    // A null item or one that is not a string gives an empty text instead of failing.
    return cJSON_IsString(item) && item->valuestring ? QString::fromUtf8(item->valuestring) : QString();
}

QString LocalTime(const cJSON* item)
{
    // `item` must not be null. Milliseconds since 1970 are far beyond a 32-bit integer, so the
    // value is taken from the double, which holds whole numbers of this size exactly.
    const auto ms = static_cast<qint64>(item->valuedouble);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
}

// Requests go out only with reporting on and the client there.
bool ServiceReady()
{
    // The order matters: each pointer is tested before it is followed.
    return gpWPara && gpWPara->m_UseCntNet && gpNet && gpNet->m_Started && gpNet->m_Connected;
}

}  // namespace

void OtherNetWidget::SlotGetProductName()
{
    if (ServiceReady())
        gpNet->CNT_SendGetProduct();
}

void OtherNetWidget::SlotGetRemindList()
{
    if (ServiceReady())
        gpNet->CNT_SendGetRemindList();
}

void OtherNetWidget::cnt_reset_product(const QString& body)
{
    const Json root = Parse(body);
    if (!root)
        return;
    const cJSON* result = cJSON_GetObjectItem(root.get(), "result");
    if (!result)
        return;
    // The names are gathered first, so a return from the loop leaves the combo box as it was.
    QStringList names;
    const cJSON* e = nullptr;
    cJSON_ArrayForEach(e, result) {
        const cJSON* name = cJSON_GetObjectItem(e, "product_name");
        if (!name)
            return;   // one incomplete element: the list is not taken
        names << Text(name);
    }
    if (m_CmbProduct->count() > 0) {
        const QString current = m_CmbProduct->currentText();
        // The current product moves to the front without appearing twice: with B chosen, an answer
        // of A, B, C becomes B, A, C. It stays even if the answer does not list it, so a refresh
        // does not change the user's choice.
        names.removeOne(current);
        m_CmbProduct->clear();
        m_CmbProduct->addItem(current);
    }
    m_CmbProduct->addItems(names);
    if (m_CmbProduct->count() > 0)
        m_CmbProduct->setCurrentIndex(0);
    update();
}

void OtherNetWidget::cnt_reset_remind(const QString& body)
{
    const Json root = Parse(body);
    if (!root)
        return;
    const cJSON* result = cJSON_GetObjectItem(root.get(), "result");
    if (!result)
        return;
    // With the box hidden or another page current, the loop below still walks the answer but
    // writes nothing, and the old rows stay.
    const bool fill = isVisible() && m_CurPage == Remind;
    if (fill)
        m_RemindModel->removeRows(0, m_RemindModel->rowCount());
    const QFont font = KitFont(QStringLiteral("wqy-microhei"), 15);
    auto cell = [&](int row, int column, const QString& text) {
        auto* item = new QStandardItem(text);
        item->setFont(font);
        item->setTextAlignment(Qt::AlignCenter);
        // The model takes ownership of the item.
        m_RemindModel->setItem(row, column, item);
    };
    // In the order of the table's columns; the switch below depends on these positions.
    const char* const keys[5] = {"operator", "create_utc", "notify_utc", "duration", "reminder_name"};
    const int n = cJSON_GetArraySize(result);
    for (int i = 0; i < n; ++i) {
        const cJSON* e = cJSON_GetArrayItem(result, i);
        if (!e)
            return;
        // The table was emptied above, so i equals the row count and the row is appended. An empty
        // answer therefore leaves an empty table.
        if (fill)
            m_RemindModel->insertRow(i);
        for (int c = 0; c < 5; ++c) {
            const cJSON* v = cJSON_GetObjectItem(e, keys[c]);
            if (!v)
                return;   // the cells written so far stay
            if (!fill)
                continue;
            switch (c) {
            case 1:
            case 2:
                cell(i, c, LocalTime(v));
                break;
            case 3:
                // The cast drops any fraction: 12.7 is shown as 12.
                cell(i, c, QString::number(static_cast<qint64>(v->valuedouble)));
                break;
            default:
                cell(i, c, Text(v));
                break;
            }
        }
    }
    if (fill)
        m_RemindView->update();
}
