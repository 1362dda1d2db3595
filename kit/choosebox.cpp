/*
 * Adds two buttons to a modal box and ties them to the dialog's accept and reject, so the answer
 * arrives as the dialog result.
 */
#include "kit/choosebox.h"

#include "core/geometry.h"
#include "core/lanstr.h"
#include "kit/colorbutton.h"

ChooseBox::ChooseBox(QWidget* parent)
    : ModalBox(parent)
{
    m_YesButton = new ColorButton(Lan(122), this, ColorButtonType::Normal);
    m_NoButton = new ColorButton(Lan(123), this, ColorButtonType::Normal);
    // The large layout follows the box size; the small one uses fixed positions.
    if (IsLargeScreen()) {
        m_YesButton->setGeometry(100, height() - 150, 220, 100);
        m_NoButton->setGeometry(width() - 320, height() - 150, 220, 100);
    } else {
        m_YesButton->setGeometry(30, 105, 140, 60);
        m_NoButton->setGeometry(240, 105, 140, 60);
    }
    connect(m_YesButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_NoButton, &QPushButton::clicked, this, &QDialog::reject);
    // Stays hidden until the caller shows it.
    hide();
}
