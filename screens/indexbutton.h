#pragma once
// The command panel: a column of large buttons at the right screen edge over
// the camera views. A press on a view shows it; it hides itself two minutes
// after the last press on a view.

#include <QWidget>

class MoJuWizard;
class QTimer;

class IndexButton : public QWidget
{
    Q_OBJECT
public:
    explicit IndexButton(MoJuWizard* parent);

    // Mode 0: hidden; mode 1: shown as the show flag says.
    void ShowHide(int mode);
    bool GetShowFlag() const { return m_ShowFlag; }
    void SetShowFlag(bool show) { m_ShowFlag = show; }

    QTimer* m_HideTimer = nullptr;
    bool m_ShowFlag = false;

public slots:
    void SlotShowHideTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The panel has no background of its own.
    void paintEvent(QPaintEvent* event) override;
};
