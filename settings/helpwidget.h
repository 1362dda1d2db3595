#pragma once

#include <QWidget>

class ColorButton;
class QPixmap;

// The picture help: one full-screen page at a time (page gHelpC), with buttons
// to step back and forth, to jump to the alarm page and to close it. The pages
// are the PNG files of "./help/" (Chinese) or "./help-en/" (English), read once.
class HelpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWidget(QWidget* parent);
    ~HelpWidget() override;

    static constexpr int kMaxPages = 50;
    static constexpr int kAlarmPage = 6;

    QPixmap* m_Pages[kMaxPages] = {};
    ColorButton* m_ReturnButton = nullptr;
    ColorButton* m_NextButton = nullptr;
    ColorButton* m_LastButton = nullptr;
    ColorButton* m_AlarmButton = nullptr;
    int m_PageCount = 0;

    // The page painted now: gHelpC, or page 0 (and gHelpC with it) when
    // gHelpC names no loaded page; -1 without any page.
    int ShownPage();

public slots:
    void SlotReturn();
    void SlotNext();
    void SlotLast();
    void SlotAlarm();

protected:
    void paintEvent(QPaintEvent* event) override;
};
