#include "core/coreglobals.h"
#include "core/glogsetup.h"
#include "core/lanstr.h"
#include "core/mapplication.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "platform/leddevice.h"
#include "screens/mojuwizard.h"

#include <QDir>
#include <QMutex>

#include <glog/logging.h>

int main(int argc, char** argv)
{
    // No port I/O is used, so the I/O privilege level is left as it is.
    m_F75111 = 156;
    gfLED = LedDevice::open();

    MApplication app(argc, argv);

    // Every literal is UTF-8 in this toolkit; there is no codec to set.
    if (!QDir(QStringLiteral("./cnt_net/cnt_log_app/")).exists())
        QDir().mkpath(QStringLiteral("./cnt_net/cnt_log_app/"));
    gGlog = new GLog("./cnt_net/cnt_log_app/", argv, &app);
    LOG(INFO) << "13.0.27.10" << " release";

    pMutexIO = new QMutex();
    pMutexSaveFail = new QMutex();

    FillLanStr();
    LoadSharedPixmaps();

    gpNet = new CNT_Net(nullptr);
    gpWin = new MoJuWizard(nullptr);

    if (gpWPara->m_UseCntNet && gpNet->m_Started) {
        gpNet->CNT_FirstInit();
        gpNet->CNT_ReStart();
        LOG(INFO) << "(start init) 'NetClinet' will restart...";
    }

    gpWin->showMaximized();
    return app.exec();
}
