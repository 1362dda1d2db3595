#pragma once

#include <QAbstractSlider>

class ColorButton;
class Edit;

// The region panel's integer slider: caption, value box, "- 1", a picture
// groove with fill and thumb, "+ 1". Dragged with a wide hit zone; a tap on
// the value box opens the numeric keypad.
class Slider : public QAbstractSlider
{
    Q_OBJECT
public:
    Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& name);

    void Reset(int min, int max, int pageStep, int value, const QString& name);

    ColorButton* m_PlusButton;
    ColorButton* m_MinusButton;
    Edit* m_Edit;
    int m_BarLen = 0;
    int m_BarMargin = 0;
    int m_BarTravel = 0;
    int m_ThumbX = 0;
    int m_ThumbY = 3;
    int m_ThumbW = 10;
    int m_ThumbH = 0;
    int m_PressX = -1;
    int m_PressY = -1;

    // Left end of the groove and the value box's x range, by screen class.
    static int GrooveX();
    static int ValueBoxLeft();
    static int ValueBoxRight();
    // The caption's room left of the value box, and its font made smaller
    // until the caption fits there.
    static QRect CaptionRoom(int height);
    QFont CaptionFont() const;

public slots:
    void Add();
    void Sub();
    void SetText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Fill() const;
    void PlaceThumb();
};
