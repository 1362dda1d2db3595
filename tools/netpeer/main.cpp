// netpeer: the protocol test peer as a program.
//   netpeer --port P [--ack on|off] [--log FILE] [--dump-share FILE] [--seconds S]
// Connects, logs every frame ("<ms> frame <type> <bytes>"), acknowledges when
// asked, writes share 0 of the first announcement to the dump file, and ends
// after S seconds or when the service closes the connection ("closed").
#include "netpeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    auto value = [&a](const QString& key, const QString& def) {
        const int i = a.indexOf(key);
        return i >= 0 && i + 1 < a.size() ? a.at(i + 1) : def;
    };
    const quint16 port = static_cast<quint16>(value(QStringLiteral("--port"), QStringLiteral("8890")).toUInt());
    const bool ack = value(QStringLiteral("--ack"), QStringLiteral("on")) == QLatin1String("on");
    const QString logFile = value(QStringLiteral("--log"), QString());
    const QString dump = value(QStringLiteral("--dump-share"), QString());
    const int seconds = value(QStringLiteral("--seconds"), QStringLiteral("10")).toInt();

    QFile log(logFile);
    if (!logFile.isEmpty())
        log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    auto say = [&log](const QString& line) {
        if (log.isOpen()) {
            log.write(line.toUtf8() + '\n');
            log.flush();
        }
    };

    NetPeer peer;
    peer.setAck(ack ? NetPeer::Ack::On : NetPeer::Ack::Off);
    if (!peer.connectTo(port)) {
        say(QStringLiteral("no connection"));
        return 2;
    }
    say(QStringLiteral("connected"));
    int seen = 0;
    bool dumped = dump.isEmpty();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (; seen < peer.frames().size(); ++seen)
            say(QStringLiteral("%1 frame %2 %3").arg(peer.frames().at(seen).ms).arg(peer.frames().at(seen).type).arg(peer.frames().at(seen).body.size()));
        if (!dumped && !peer.shares().isEmpty()) {
            const QByteArray bytes = peer.readShare(0);
            // The service writes a frame each 50 ms tick; wait for one that is not blank.
            if (!bytes.isEmpty() && bytes.count('\0') < bytes.size()) {
                QFile out(dump);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(bytes);
                say(QStringLiteral("dumped %1").arg(bytes.size()));
                dumped = true;
            }
        }
        if (!peer.isConnected()) {
            say(QStringLiteral("closed"));
            return 0;
        }
    }
    say(QStringLiteral("done"));
    return 0;
}
