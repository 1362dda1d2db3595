/*
 * A combo box with its own list view, rows of a set height and a font that can be fitted to the
 * items. It filters its own events to report a press as a click.
 */
#include "kit/combobox.h"

#include "kit/kitfont.h"

#include <QEvent>
#include <QFontMetrics>
#include <QListView>
#include <QStyleOptionComboBox>

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    m_View = new QListView(this);
    setView(m_View);
}

void ComboBox::setItemHeight(int height)
{
    setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item{height:%1px;}").arg(height)
                  + QStringLiteral("QComboBox::tab-bar{border-width:0px;}"));
}

// Shrinks the font until the widest item fits the edit field, stopping at 8. It measures the items
// and width of the moment, so call it again after either changes.
void ComboBox::FitFont(int pixels)
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style gives the room for text alone, without the arrow and frame.
    const int room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width();
    auto widest = [this](const QFont& f) {
        const QFontMetrics fm(f);
        int w = 0;
        for (int i = 0; i < count(); ++i)
            w = qMax(w, fm.horizontalAdvance(itemText(i)));
        return w;
    };
    QFont f = KitFont(QStringLiteral("wqy-microhei"), pixels);
    while (pixels > 8 && widest(f) > room)
        f = KitFont(QStringLiteral("wqy-microhei"), --pixels);
    setFont(f);
}

bool ComboBox::eventFilter(QObject* object, QEvent* event)
{
    // Emitted before the base class handles the press, so a slot connected directly runs before
    // the list opens.
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QComboBox::eventFilter(object, event);
}
