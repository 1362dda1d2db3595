// Answers for the main window's one service settings box (made at start-up
// step 20, network/mojuwizard_net.cpp).
#include "network/othernetwidget.h"

#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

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
