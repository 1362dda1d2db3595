#include "settings/oprecordviewer.h"

#include "core/archivewriter.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/warnbox.h"
#include "screens/mojuwizard.h"

#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTableView>

namespace OpRecord {

void ListDays(QListWidget* dates, QTableView* view, QSqlTableModel*& model, QSqlDatabase& archiveDb,
              QObject* owner)
{
    dates->clear();
    dates->addItem(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QStringList days = QDir(QStringLiteral("./RECORD"))
                                 .entryList({QStringLiteral("*.db")},
                                            QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (qsizetype i = days.size() - 1; i >= 0; --i)
        dates->addItem(QString(days[i]).remove(QStringLiteral(".db")));
    dates->setCurrentRow(0);
    UpdateRecord(dates, view, model, archiveDb, dates->item(0), owner);
}

void UpdateRecord(QListWidget* dates, QTableView* view, QSqlTableModel*& model, QSqlDatabase& archiveDb,
                  QListWidgetItem* item, QObject* owner)
{
    delete model;
    model = nullptr;
    QSqlDatabase db;
    if (dates->currentRow() == 0) {
        if (!gpWin)
            return;
        // Today's rows handed over to the writer are read, not a stale table.
        ArchiveWriter::Flush();
        db = gpWin->m_DbRecord;
        if (!db.isOpen() && !db.open())
            return;
    } else {
        if (!item)
            return;
        archiveDb.close();
        archiveDb.setDatabaseName(
            QStringLiteral("%1//%2.db").arg(QDir(QStringLiteral("./RECORD")).absolutePath(), item->text()));
        // Only read: a missing day is not created, an archive never changed.
        archiveDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!archiveDb.open())
            return;
        db = archiveDb;
    }
    model = new QSqlTableModel(owner, db);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(QStringLiteral("RECORD"));
    model->setSort(0, Qt::DescendingOrder);
    model->select();
    // All rows at once: a read left open would hold the writer off the file.
    while (model->canFetchMore())
        model->fetchMore();
    model->setHeaderData(0, Qt::Horizontal, Lan(288));
    model->setHeaderData(1, Qt::Horizontal, Lan(289));
    model->setHeaderData(2, Qt::Horizontal, Lan(290));
    view->setModel(model);
    view->verticalHeader()->hide();
    // Rows as high as the page's font, which the header does not follow by itself.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    const bool large = gShowW > 1024;
    view->setColumnWidth(0, large ? 120 : 70);
    view->setColumnWidth(1, large ? 125 : 65);
    view->setColumnWidth(2, large ? 1330 : 405);
}

bool ChangePwd(QLineEdit* newPassword, QLineEdit* checkPassword, WizardPara* working)
{
    const QString a = newPassword->text();
    const QString b = checkPassword->text();
    if (gpNumPad)
        gpNumPad->HideUpdate();
    int message = 279;
    if (a.isEmpty() || b.isEmpty())
        message = 278;
    else if (a != b)
        message = 280;
    if (message == 279)
        working->SetPassword(a);   // the whole entry: the login compares the whole entry too
    gpWarnBox->setText(Lan(message));
    gpWarnBox->exec();
    if (message != 279)
        return false;
    newPassword->clear();
    checkPassword->clear();
    return true;
}

}  // namespace OpRecord
