/*
 * Shows a date and a time in two fields and passes their combined content to the system clock.
 * ShowDateTime loads the fields once from the current time, and they do not run on by themselves.
 * setSysDateTime takes whatever they hold when it is called, so ShowDateTime should come before it
 * unless both fields have been filled in.
 */
#include "kit/editdatetime.h"

#include "core/geometry.h"
#include "kit/kitfont.h"
#include "platform/sysaction.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

namespace {

// Puts the up arrow at the right edge and the down arrow at the left, each a square of `side`
// pixels. Each arg() fills all places of the lowest marker left, so the class name has to come
// before the size.
QString ArrowQss(const char* widget, int side)
{
    return QStringLiteral("%1::up-button{subcontrol-origin:border;subcontrol-position:right;image: url(./images/right.png);"
                          "width: %2px;height: %2px;}"
                          "%1::down-button {subcontrol-origin:border;subcontrol-position:left;image: url(./images/left.png);"
                          "width: %2px;height: %2px;}")
        .arg(QLatin1String(widget))
        .arg(side);
}

}  // namespace

EditDateTime::EditDateTime(const QString& title, QWidget* parent)
    : QWidget(parent), m_NewTime(new QDateTime(QDateTime::currentDateTime()))
{
    const bool large = IsLargeScreen();
    const QFont font = KitFont(QStringLiteral("wenquanyi"), large ? 30 : 17);
    const QSize field = large ? QSize(330, 60) : QSize(200, 40);
    const int arrow = large ? 60 : 40;
    setFixedHeight(large ? 80 : 50);

    m_DateEdit = new QDateEdit(this);
    m_DateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_TimeEdit = new QTimeEdit(this);
    m_TimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_DateEdit->setStyleSheet(ArrowQss("QDateEdit", arrow));
    m_TimeEdit->setStyleSheet(ArrowQss("QTimeEdit", arrow));
    // The casts give both fields one common type, which the braced list needs to be looped over.
    for (QAbstractSpinBox* f : {static_cast<QAbstractSpinBox*>(m_DateEdit), static_cast<QAbstractSpinBox*>(m_TimeEdit)}) {
        f->setFont(font);
        f->setFixedSize(field);
        f->setAlignment(Qt::AlignCenter);
    }

    m_TitleLabel = new QLabel(title, this);
    m_TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_TitleLabel->setFont(font);
    QPalette pal = m_TitleLabel->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    m_TitleLabel->setPalette(pal);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(large ? 10 : 6);
    grid->setVerticalSpacing(10);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Small margins keep both fields inside the small clock box.
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(m_TitleLabel, 0, 0);
    // A large screen has title, date and time in one row; a small one has the title above the two
    // fields.
    if (large) {
        grid->addWidget(m_DateEdit, 0, 1);
        grid->addWidget(m_TimeEdit, 0, 2);
    } else {
        grid->addWidget(m_DateEdit, 1, 0);
        grid->addWidget(m_TimeEdit, 1, 1);
    }
}

EditDateTime::~EditDateTime()
{
    // QDateTime is not a QObject, so the parent does not delete it with the child widgets.
    delete m_NewTime;
}

void EditDateTime::ShowDateTime()
{
    // One reading serves both fields; two readings around midnight could pair the old date with
    // the new time.
    const QDateTime now = QDateTime::currentDateTime();
    m_DateEdit->setDate(now.date());
    m_TimeEdit->setTime(now.time());
}

bool EditDateTime::setSysDateTime()
{
    m_NewTime->setDate(m_DateEdit->date());
    const QTime t = m_TimeEdit->time();
    // Rebuilding the time from its three parts drops the milliseconds that ShowDateTime may have
    // stored: 12:30:45.678 is set as 12:30:45.000.
    m_NewTime->setTime(QTime(t.hour(), t.minute(), t.second()));
    return SysAction::setClock(*m_NewTime);
}
