// The main window's one service settings box (made at start-up step 20).
#include "network/othernetwidget.h"

#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

void MoJuWizard::MakeOtherNetWidget()
{
    m_OtherNetWidget = new OtherNetWidget(this);
}

void OtherNetAnswer(int session, const QString& body)
{
    OtherNetWidget* box = gpWin ? gpWin->m_OtherNetWidget : nullptr;
    if (!box)
        return;
    if (session == 14)
        box->cnt_reset_product(body);
    else if (session == 17)
        box->cnt_reset_remind(body);
}
