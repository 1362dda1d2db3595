/*
 * Declares an address editor whose four fields each have their own text slot, because textChanged
 * does not say which field sent it; the slots pass their index to shared private helpers.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class Edit;
class QLabel;
class QHBoxLayout;

// An IPv4 address as four octet fields (0 to 255) behind a title.
class EditIP : public QWidget
{
    Q_OBJECT
public:
    EditIP(const QString& title, QWidget* parent);

    void setGeometry(int x, int y, int w, int h);
    QString getTextIP();
    void setTextIP(const QString& text);

    QLabel* m_TitleLabel;
    QLabel* m_Dot[3];
    Edit* m_Octet[4];
    QHBoxLayout* m_Layout;
    QColor m_TitleColor = Qt::yellow;
    // Result of the last getTextIP call and empty before the first; the octet fields hold the real
    // state.
    QString m_Address;

signals:
    void textchange(QString address);

public slots:
    void SlotTextChg_0(const QString& text);
    void SlotTextChg_1(const QString& text);
    void SlotTextChg_2(const QString& text);
    void SlotTextChg_3(const QString& text);
    void SlotPressDot_0();
    void SlotPressDot_1();
    void SlotPressDot_2();

private:
    void OctetChanged(int index, const QString& text);
    void NextOctet(int index);
};
