#pragma once

#include <QComboBox>

class QListView;

// A combo box for the touch screen: never takes the focus, uses a plain list
// as its pop-up and reports every press before the list opens.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent);

    void setItemHeight(int height);
    // A font of `pixels` pixels, made smaller (never below 8) until every
    // item fits the field beside the arrow.
    void FitFont(int pixels);

    QListView* m_View;

signals:
    void clicked();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
