#pragma once

#include "kit/colorbutton.h"

// A ColorButton whose caption shrinks when it is wider than the button (a
// long word of one language, a scaled step on a small screen).
class FitButton : public ColorButton
{
public:
    FitButton(const QString& text, QWidget* parent) : ColorButton(text, parent, ColorButtonType::Normal) {}

    // The point size the caption is drawn with.
    int FittedPoints() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
