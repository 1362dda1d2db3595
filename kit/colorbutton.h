#pragma once

#include <QPushButton>

struct ColorButtonType { enum : int { Normal = 3, Panel = 4 }; };

// A push button drawn from the shared up/down pictures with its text centred in
// white, sized by its size class, the language and the screen.
class ColorButton : public QPushButton
{
public:
    ColorButton(const QString& text, QWidget* parent, int type);

    // A held button keeps clicking: first repeat after 300 ms, then every 50 ms.
    void SetRepeat();

    // Point size of the text for this button's class, language and screen.
    int FontPoints() const;

    int m_Type;

protected:
    void paintEvent(QPaintEvent* event) override;
};
