// netpeer: the protocol test peer as a program.
//   netpeer --port P [--ack on|off] [--log FILE] [--dump-share FILE] [--seconds S]
//           [--read-shares]
// Connects, logs every frame ("<ms> frame <type> <bytes>"), acknowledges when
// asked, writes share 0 of the first announcement to the dump file, and ends
// after S seconds or when the service closes the connection ("closed").
// With --read-shares it reads every announced share at its fps under its
// semaphore, as the client does, and at the end logs per share
// "share <index> <cameraid> reads <n> changed <m> skipped <k> ms <span>"
// (changed: reads whose Y plane differed from the one before; skipped: the
// semaphore stayed taken; span: from the first read to the end).
#include "netpeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace {

// One announced share as the reader sees it.
struct Reader {
    int cameraid = -1;
    int semid = -1;
    int size = 0;
    int ySize = 0;
    int periodMs = 50;
    const char* address = nullptr;
    qint64 next = 0;
    qint64 first = -1;
    size_t lastHash = 0;
    int reads = 0;
    int changed = 0;
    int skipped = 0;
    QByteArray copy;
};

std::vector<Reader> Attach(const QJsonArray& shares, qint64 now)
{
    std::vector<Reader> out;
    for (const QJsonValue& v : shares) {
        const QJsonObject s = v.toObject();
        Reader r;
        r.cameraid = s.value(QStringLiteral("cameraid")).toInt(-1);
        r.semid = s.value(QStringLiteral("semid")).toInt(-1);
        r.size = s.value(QStringLiteral("size")).toInt(0);
        r.ySize = s.value(QStringLiteral("width")).toInt(0) * s.value(QStringLiteral("height")).toInt(0);
        const int fps = s.value(QStringLiteral("fps")).toInt(0);
        r.periodMs = fps > 0 ? 1000 / fps : 200;
        const int shmid = s.value(QStringLiteral("shmid")).toInt(-1);
        void* a = shmid >= 0 ? shmat(shmid, nullptr, SHM_RDONLY) : reinterpret_cast<void*>(-1);
        if (a != reinterpret_cast<void*>(-1))
            r.address = static_cast<const char*>(a);
        r.next = now;
        r.copy.resize(r.size);
        out.push_back(r);
    }
    return out;
}

void ReadDue(std::vector<Reader>& readers, qint64 now)
{
    for (Reader& r : readers) {
        if (!r.address || r.semid < 0 || now < r.next)
            continue;
        r.next += r.periodMs;
        if (r.next < now)
            r.next = now + r.periodMs;   // fell behind: no burst of reads
        if (!PeerSemTake(r.semid, 20)) {
            ++r.skipped;
            continue;
        }
        std::memcpy(r.copy.data(), r.address, static_cast<size_t>(r.size));
        PeerSemGive(r.semid);
        if (r.first < 0)
            r.first = now;
        ++r.reads;
        const size_t h = qHash(QByteArrayView(r.copy.constData(), r.ySize));
        if (r.reads > 1 && h != r.lastHash)
            ++r.changed;
        r.lastHash = h;
    }
}

}  // namespace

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
    const bool readShares = a.contains(QStringLiteral("--read-shares"));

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
    std::vector<Reader> readers;
    bool attached = false;
    auto report = [&] {
        for (size_t i = 0; i < readers.size(); ++i) {
            const Reader& r = readers[i];
            say(QStringLiteral("share %1 %2 reads %3 changed %4 skipped %5 ms %6")
                    .arg(i).arg(r.cameraid).arg(r.reads).arg(r.changed).arg(r.skipped)
                    .arg(r.first < 0 ? 0 : peer.now() - r.first));
        }
        for (const Reader& r : readers)
            if (r.address)
                shmdt(r.address);
    };
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, readShares ? 2 : 20);
        if (readShares) {
            if (!attached && !peer.shares().isEmpty()) {
                readers = Attach(peer.shares(), peer.now());
                attached = true;
            }
            ReadDue(readers, peer.now());
            QThread::msleep(1);   // no spinning on a core the service needs
        }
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
            report();
            say(QStringLiteral("closed"));
            return 0;
        }
    }
    report();
    say(QStringLiteral("done"));
    return 0;
}
