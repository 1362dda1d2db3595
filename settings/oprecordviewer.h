#pragma once
// The settings screen's Op-Record page and password change. The screen owns
// the controls; its slots SlotToRecord, UpdateRecord and ChangePwd call these.

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QObject;
class QSqlDatabase;
class QSqlTableModel;
class QTableView;
class WizardPara;

namespace OpRecord {

// The days with a log: today ("yyyy-MM-dd") in row 0, then the archived days
// of "./RECORD" newest first; row 0 is made current and shown.
void ListDays(QListWidget* dates, QTableView* view, QSqlTableModel*& model, QSqlDatabase& archiveDb,
              QObject* owner);

// Shows the rows of a day, latest first: today's live log (row 0) through the
// main window's connection, another day from its file, opened read-only on
// `archiveDb`. A day that does not open shows nothing. The model is replaced,
// owned by `owner`.
void UpdateRecord(QListWidget* dates, QTableView* view, QSqlTableModel*& model, QSqlDatabase& archiveDb,
                  QListWidgetItem* item, QObject* owner);

// The password change: both entries filled and equal set the operator
// password of `working` (the whole entry, hashed); true when taken. Empty or
// differing entries are refused with their message.
bool ChangePwd(QLineEdit* newPassword, QLineEdit* checkPassword, WizardPara* working);

}  // namespace OpRecord
