#pragma once
// The I/O status bar along the bottom screen edge, over the camera views: a
// lamp per machine signal that matters in the system function in force, the
// login state, the clock and the last cycle time. It keeps no state of its
// own; the cycle tick repaints it, and a press logs the operator out.

#include <QRect>
#include <QVector>
#include <QWidget>

class MoJuWizard;

class IOStatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit IOStatusWidget(MoJuWizard* parent);

    // Where a lamp stands (in the bar) and what it shows: an input or output
    // index, and its name.
    struct Lamp {
        bool output;
        int index;
        QRect rect;
        QRect nameRect;
        QString name;
    };
    // The lamps the next paint draws, in drawing order.
    static QVector<Lamp> Lamps();
    // Left edge of the login text (or of the clock text without passwords).
    static int TextX(const QVector<Lamp>& lamps);
    // The clock and cycle text of entry 110.
    static QString CycleText(int cycleTime, const QString& now);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
