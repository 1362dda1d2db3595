#pragma once
// Shared set-up of the message tests: a connected protocol test peer, the
// main window when a body reads it, and JSON helpers.

#include "netrig.h"

#include "kit/modalhook.h"
#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

#include <QDialog>
#include <QStringDecoder>

#include <memory>

struct JsonDoc {
    explicit JsonDoc(const QByteArray& text) : root(cJSON_Parse(text.constData())) {}
    ~JsonDoc() { cJSON_Delete(root); }
    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;
    cJSON* root;
};

// Member names in order.
inline QStringList Keys(const cJSON* object)
{
    QStringList out;
    for (const cJSON* c = object ? object->child : nullptr; c; c = c->next)
        out << QString::fromUtf8(c->string);
    return out;
}

inline const cJSON* At(const cJSON* object, const char* key)
{
    return cJSON_GetObjectItemCaseSensitive(object, key);
}

inline double Num(const cJSON* object, const char* key)
{
    const cJSON* v = At(object, key);
    EXPECT_TRUE(cJSON_IsNumber(v)) << key;
    return cJSON_IsNumber(v) ? v->valuedouble : -1e300;
}

inline QString Str(const cJSON* object, const char* key)
{
    const cJSON* v = At(object, key);
    EXPECT_TRUE(cJSON_IsString(v)) << key;
    return cJSON_IsString(v) ? QString::fromUtf8(v->valuestring) : QStringLiteral("<none>");
}

inline bool ValidUtf8(const QByteArray& bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    const QString s = dec(bytes);
    return !dec.hasError();
}

class MsgTest : public NetTest {
protected:
    void TearDown() override
    {
        ModalHook::set({});
        m_Peer.reset();
        NetTest::TearDown();
    }
    // The service with the peer connected.
    void StartConnected()
    {
        Start();
        ConnectPeer();
    }
    void ConnectPeer()
    {
        m_Peer = std::make_unique<NetPeer>();
        ASSERT_TRUE(m_Peer->connectTo(Port()));
        ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 3000));
    }
    // The main window over the service, as at start-up (its own parameter
    // record); the records it logged while starting are dropped.
    void StartWindow()
    {
        ASSERT_FALSE(gpNet->m_Connected.load());
        delete gpWPara;
        gpWPara = nullptr;
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
        new MoJuWizard(nullptr);
        ASSERT_NE(gpWin, nullptr);
        ASSERT_NE(gpWPara, nullptr);
        QMutexLocker lock(&gpNet->m_SendThread->m_Mutex);
        gpNet->m_SendQueue.clear();
    }
    // The next n frames (all of them whole, valid UTF-8, nothing left over).
    QList<NetPeer::Frame> Frames(int n, int timeoutMs = 5000)
    {
        const int have = m_Seen;
        EXPECT_TRUE(m_Peer->waitFrames(have + n, timeoutMs)) << "frames: " << m_Peer->frames().size() - have;
        QList<NetPeer::Frame> out = m_Peer->frames().mid(have, n);
        m_Seen = have + out.size();
        for (const auto& f : out)
            EXPECT_TRUE(ValidUtf8(f.body)) << f.body.toHex().constData();
        EXPECT_TRUE(m_Peer->pending().isEmpty());
        return out;
    }
    NetPeer::Frame One(int type)
    {
        const QList<NetPeer::Frame> f = Frames(1);
        if (f.isEmpty())
            return {};
        EXPECT_EQ(f.first().type, type);
        return f.first();
    }
    QString Host() const { return gpNet->CNT_DeviceId(); }

    std::unique_ptr<NetPeer> m_Peer;
    int m_Seen = 0;
};
