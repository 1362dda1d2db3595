#include "kit/combobox.h"

#include <QEvent>
#include <QListView>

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

bool ComboBox::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QComboBox::eventFilter(object, event);
}
