#pragma once

#include <QSlider>

// A horizontal slider that jumps to the point where a touch is released.
class C_Slider : public QSlider
{
    Q_OBJECT
public:
    explicit C_Slider(QWidget* parent);

signals:
    void cChgValue(int value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
