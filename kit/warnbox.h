#pragma once

#include "kit/modalbox.h"

class ColorButton;

// A message with one button; closes only by its button. Showing it lights a
// dark screen.
class WarnBox : public ModalBox
{
public:
    explicit WarnBox(QWidget* parent);

    ColorButton* m_Button;

protected:
    // The message sits 5 pixels lower than a question.
    QRect TextBand() const override;
    void showEvent(QShowEvent* event) override;
};
