#pragma once

#include "kit/choosebox.h"

class ComboBox;

// The touch-calibration choice: a question and the number of points
// (index 0: 4 points, 1: 9, 2: 25).
class ChooseCaliNumWidget : public ChooseBox
{
public:
    explicit ChooseCaliNumWidget(QWidget* parent);

    ComboBox* m_PointsCombo;

protected:
    void paintEvent(QPaintEvent* event) override;
};
