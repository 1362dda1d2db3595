#pragma once

#include "kit/choosebox.h"

class EditDateTime;

// The clock box: a date and time editor with "Confirm" and "Cancel". The owner
// loads the editor, runs the box and on acceptance sets the clock from it.
class ModifyTimeWidget : public ChooseBox
{
public:
    explicit ModifyTimeWidget(QWidget* parent);

    EditDateTime* m_DateTime;

protected:
    void paintEvent(QPaintEvent* event) override;
};
