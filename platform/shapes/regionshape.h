#pragma once
// What every region shape keeps beside its screen geometry: its box in image
// pixels (left, top, right, bottom, both ends included), the screen-to-image
// factors the box was computed with, and the editor's selection mark. Shapes
// are plain values: copy them by assignment.

#include "platform/shapes/checkinrange.h"

#include <QRect>

class RegionShape
{
public:
    // The box as setImageRect() last computed it; null before that.
    const QRect& ImageRect() const { return m_ImageRect; }

    void SetSelected(bool selected) { m_Selected = selected; }
    bool IsSelected() const { return m_Selected; }

protected:
    // Selection is editing state, not geometry: equal shapes may differ in it.
    bool SameBox(const RegionShape& o) const { return m_ImageRect == o.m_ImageRect; }

    // Remembers the area's factors so that the mask matches the box.
    void SetBox(const QRect& box, const ShapeArea& area)
    {
        m_ImageRect = box;
        m_AW = area.aw > 0.0f ? area.aw : 1.0f;
        m_AH = area.ah > 0.0f ? area.ah : 1.0f;
    }

    QRect m_ImageRect;
    float m_AW = 1.0f;   // screen pixels per image pixel of the box
    float m_AH = 1.0f;
    bool m_Selected = false;
};
