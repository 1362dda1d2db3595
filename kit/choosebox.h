#pragma once

#include "kit/modalbox.h"

class ColorButton;

// A yes/no question; closes only by its buttons. Subclasses reuse the buttons
// and the text.
class ChooseBox : public ModalBox
{
public:
    explicit ChooseBox(QWidget* parent);

    ColorButton* m_YesButton;
    ColorButton* m_NoButton;
};
