// Connectivity test of the Network page: the default gateway and a public
// Internet address are pinged, the client's connection is read, and the
// result is one status line.

#include "settings/wizardparawidget.h"

#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QThread>

namespace {

// Runs the connection test behind the test button and leaves its outcome in m_NetStatusText.
// SlotCheckPing counts presses that arrive during a test; RunPingTest asks for the routes, pings
// the gateway and then the outside address, and composes the line. Each query runs on a worker
// thread while QueryKeepingButton turns a local event loop, so other slots can run in mid-test,
// and the m_PingRunning flag keeps tests from nesting.
constexpr int kWaitMs = 30000;
const char kDefaultInternet[] = "114.114.114.114";

// The first "via" with two pieces after it names the gateway.
QString GatewayOf(const QString& routes)
{
    const QStringList pieces = routes.split(QLatin1Char(' '));
    for (int i = 0; i + 2 < pieces.size(); ++i)
        if (pieces.at(i).contains(QLatin1String("via")))
            return pieces.at(i + 1);
    return QStringLiteral("null");
}

// A reply with a time other than zero.
bool Answered(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int at = line.indexOf(QLatin1String("time="));
        if (at < 0)
            continue;
        // "time=0.412 ms" leaves "0.412 ms", and cutting three characters leaves "0.412"; a time
        // of 0 or unreadable text moves on to the next line.
        QString t = line.mid(at + 5);
        t.chop(3);   // " ms"
        bool ok = false;
        const double ms = t.toDouble(&ok);
        if (ok && ms != 0)
            return true;
    }
    return false;
}

// While the test waits, the cycle's timers and painting go on and only the
// test button takes input (a press there queues one more test).
class OnlyButton : public QObject
{
public:
    explicit OnlyButton(QWidget* button) : m_Button(button) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Wheel:
            return o != m_Button;
        default:
            return false;
        }
    }

private:
    QWidget* m_Button;
};

SysAction::QueryResult QueryKeepingButton(QWidget* button, const QString& program, const QStringList& args)
{
    SysAction::QueryResult r;
    OnlyButton filter(button);
    qApp->installEventFilter(&filter);
    QEventLoop loop;
    QThread* worker = QThread::create([&r, program, args] { r = SysAction::query(program, args, kWaitMs); });
    // The queued call waits in this thread's event queue, so a worker that ends before exec starts
    // still stops the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    while (!worker->isFinished())
        loop.exec();
    // finished is emitted before the thread has wound down, and deleting a QThread that still runs
    // aborts the program.
    worker->wait();
    delete worker;
    qApp->removeEventFilter(&filter);
    return r;
}

}  // namespace

QString WizardParaWidget::NetCheckAddress()
{
    QFile f(QStringLiteral("netcheck.conf"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(f.readLine()).trimmed();
        QHostAddress a;
        // Three dots rule out short forms such as "10.1"; IPv6, an empty line or a missing file
        // also lead to the default.
        if (a.setAddress(text) && a.protocol() == QAbstractSocket::IPv4Protocol &&
            text.count(QLatin1Char('.')) == 3)
            return text;
    }
    return QString::fromLatin1(kDefaultInternet);
}

void WizardParaWidget::SlotCheckPing()
{
    if (m_PingRunning) {
        ++m_PingQueued;
        return;
    }
    m_PingRunning = true;
    RunPingTest();
    // Two presses during a test give two more runs, one after the other; a press during those
    // joins the count too.
    while (m_PingQueued > 0) {
        --m_PingQueued;
        RunPingTest();
    }
    m_PingRunning = false;
}

void WizardParaWidget::RunPingTest()
{
    // 1.
    m_NetStatusText += QLatin1Char('*');
    repaint();
    QCoreApplication::processEvents();
    // 2, 3.
    const SysAction::QueryResult routes =
        QueryKeepingButton(m_BtnTestConnection, QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("show")});
    const QString gateway = GatewayOf(QString::fromLocal8Bit(routes.output));
    // 4.
    if (gateway == QLatin1String("null")) {
        m_NetStatusText = Lan(419);
        update();
        return;
    }
    // 5, 6. The gateway is one argument, never a shell's word.
    const bool lan = Answered(
        QueryKeepingButton(m_BtnTestConnection, QStringLiteral("ping"), {gateway, QStringLiteral("-w"), QStringLiteral("2")})
            .output);
    // ping goes on without end unless told otherwise; -w limits it to 3 seconds here and to 2 for
    // the gateway.
    const bool internet = Answered(QueryKeepingButton(m_BtnTestConnection, QStringLiteral("ping"),
                                                      {NetCheckAddress(), QStringLiteral("-w"), QStringLiteral("3")})
                                       .output);
    // 7.
    const bool server = gpNet && gpNet->m_Connected.load();
    // A null gpNet counts as not connected.
    m_NetStatusText = Lan(lan ? 420 : 421) + QLatin1Char(',') + Lan(internet ? 422 : 423) + QLatin1Char(',') +
                      Lan(server ? 439 : 440);
    update();
}
