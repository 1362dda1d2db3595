#pragma once
// What every region shape keeps beside its screen geometry: its box in image
// pixels (left, top, right, bottom, both ends included) and the editor's
// selection mark. Shapes are plain values: copy them by assignment.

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

    QRect m_ImageRect;
    bool m_Selected = false;
};
