#pragma once

#include <QWidget>

class QDateEdit;
class QTimeEdit;
class QLabel;
class QDateTime;

// A date and a time behind a title; sets the system clock from them.
class EditDateTime : public QWidget
{
    Q_OBJECT
public:
    EditDateTime(const QString& title, QWidget* parent);
    ~EditDateTime() override;

    // Loads the present local date and time.
    void ShowDateTime();
    // Sets the system clock (local time, to the second) from the two fields
    // through the system-action layer. True when the change was accepted.
    bool setSysDateTime();

    QDateEdit* m_DateEdit;
    QTimeEdit* m_TimeEdit;
    QLabel* m_TitleLabel;
    QDateTime* m_NewTime;
};
