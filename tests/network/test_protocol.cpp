// Framing, send switches, JSON adding and the cutting of replies.
#include "netrig.h"

#include "network/ccjson.h"
#include "network/replycutter.h"

#include <QSignalSpy>

// Checks the text protocol in both directions. On the way out, FrameMessage puts a header before
// the body, and the switch file decides which send types are on. On the way in, ReplyCutter
// collects the bytes of successive reads and cuts them into replies with header lines and a body,
// and ParsingBackBuf turns such a reply into an AnswerReceived signal or drops it. The cutter is
// tested alone, as its state is just the bytes it holds between calls to feed; the switches and
// the session rules need a started service.
TEST(Framing, HeaderCountsUtf8Bytes)
{
    // The second number of a frame is the body's length in UTF-8 bytes. For the second row that is
    // 5 for name= and 3 for each of the two characters, 11 in all, where counting characters would
    // give 7. The %1 in the last body has to come through as plain text and not act as a
    // QString::arg place marker.
    struct Case {
        SendType type;
        QString body;
        QByteArray frame;
    } cases[] = {
        {SendType::GetProduct, QString(), "14:0:..!"},
        {SendType::TelInfo, QStringLiteral("name=\u74f6\u76d6"), "16:11:..!name=\xe7\x93\xb6\xe7\x9b\x96"},
        {SendType::Statistics, QStringLiteral("{\n\t\"a\":\t1\n}"), "7:11:..!{\n\t\"a\":\t1\n}"},
        {SendType::Record, QStringLiteral("t=100%1&x"), "1:9:..!t=100%1&x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameMessage(c.type, c.body).toUtf8(), c.frame) << c.frame.constData();
}

TEST(Framing, JsonAddersKeepTheirTypes)
{
    cJSON* o = cJSON_CreateObject();
    ccJSON_AddItemToObject(o, "c", "text");
    ccJSON_AddItemToObject(o, "n", 42L);
    // U+00E9 exists in Latin-1 and comes out as the two bytes c3 a9; U+74F6 does not and turns
    // into a question mark, so this overload loses characters outside Latin-1.
    ccJSON_AddItemToObject(o, "q", QStringLiteral("caf\u00e9 \u74f6"));
    ccJSON_AddItemToObject(o, "s", std::string("std"));
    EXPECT_STREQ(cJSON_GetObjectItem(o, "c")->valuestring, "text");
    EXPECT_EQ(cJSON_GetObjectItem(o, "n")->valueint, 42);
    // Latin-1, each character as UTF-8: the printed body stays valid UTF-8.
    EXPECT_STREQ(cJSON_GetObjectItem(o, "q")->valuestring, "caf\xc3\xa9 ?");
    EXPECT_STREQ(cJSON_GetObjectItem(o, "s")->valuestring, "std");
    // Frees the added items with their parent, so the valuestring pointers compared above end
    // here.
    cJSON_Delete(o);
}

class Switches : public NetTest {};

TEST_F(Switches, OnlyJsonFalseTurnsATypeOff)
{
    // The number 0, null and the string "false" leave a type on, and so do broken JSON and a
    // top-level array. The fourth file is given its length, 12 + 1 + 12 = 25 bytes, because a
    // plain literal would stop at the zero byte; the object behind that byte must have no effect,
    // so type 6 stays on.
    struct Case {
        QByteArray file;   // empty: no file
        QList<int> off;
    } cases[] = {
        {QByteArray(), {}},
        {"{\"7\": false, \"18\": 0, \"2\": null, \"3\": \"false\", \"20\": false}", {7, 20}},
        {"{\"7\": false,", {}},
        {QByteArray("{\"5\": false}\0{\"6\": false}", 25), {5}},
        {"[false, false]", {}},
    };
    for (const Case& c : cases) {
        QFile::remove(QStringLiteral("./cnt_net/whichsend.config"));
        if (!c.file.isEmpty())
            WriteFile(QStringLiteral("./cnt_net/whichsend.config"), c.file);
        Start();
        ASSERT_TRUE(gpNet->m_Started);
        ASSERT_EQ(gpNet->m_SendEnabled.size(), kSendTypeCount);
        for (int t = 0; t < kSendTypeCount; ++t)
            EXPECT_EQ(gpNet->SendEnabled(static_cast<SendType>(t)), !c.off.contains(t)) << c.file.constData() << " type " << t;
        // Each case needs a new service that takes its switches from its own file. Without the
        // null, gpNet would point to freed memory.
        delete gpNet;
        gpNet = nullptr;
    }
}

TEST(Replies, CutFromABufferKeptAcrossReads)
{
    ReplyCutter cut;
    // Two acknowledgements in one read.
    auto r = cut.feed("GET /back/ HTTP/1.1\r\n\r\nGET /back/ HTTP/1.1\r\n\r\n");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].header.value(0), QStringLiteral("GET /back/ HTTP/1.1"));
    // An answer split in three reads, the JSON cut short in the middle.
    EXPECT_TRUE(cut.feed("HTTP/1.1 200 OK\r\nSessionId: 14\r").isEmpty());
    EXPECT_TRUE(cut.feed("\n\r\n{\"result\": [{\"name\": \"\xe7\x93").isEmpty());
    r = cut.feed("\xb6\"}]}GET /heart/ HTTP/1.1\r\n\r\n");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].body, QStringLiteral("{\"result\": [{\"name\": \"\u74f6\"}]}"));
    EXPECT_EQ(r[1].header.value(0), QStringLiteral("GET /heart/ HTTP/1.1"));
    EXPECT_EQ(cut.held(), 0);
    // An acknowledgement ends at its separator even when a brace follows.
    r = cut.feed("GET /back/\r\n\r\n{\"x\":1}");
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].body.isEmpty());
    // Drops whatever is still held from the previous input, so that the next feed starts with a
    // header.
    cut.clear();
    // Without a JSON value the body is empty; invalid JSON runs to the end held.
    r = cut.feed("HTTP/1.1 200 OK\r\nSessionId: 17\r\n\r\nplain");
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].body.isEmpty());
    cut.clear();
    r = cut.feed("HTTP/1.1 200 OK\r\nSessionId: 17\r\n\r\n{bad json}\r\n\r\nmore");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].body, QStringLiteral("{bad json}\r\n\r\nmore"));
    EXPECT_EQ(cut.held(), 0);
}

TEST(Replies, MoreThanAMebibyteHeldIsDropped)
{
    ReplyCutter cut;
    bool dropped = false;
    // The array and the string in it are opened but never closed, so the reply stays incomplete
    // and its bytes are held.
    cut.feed("HTTP/1.1 200 OK\r\nSessionId: 14\r\n\r\n[\"", &dropped);
    EXPECT_FALSE(dropped);
    // kMaxHeld more bytes on top of those already held go over the limit in a single feed.
    cut.feed(QByteArray(ReplyCutter::kMaxHeld, 'a'), &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(cut.held(), 0);
    // After the drop the cutter works on from an empty buffer and cuts the next message as usual.
    EXPECT_EQ(cut.feed("GET /back/\r\n\r\n").size(), 1);
}

class Answers : public NetTest {};

TEST_F(Answers, SessionIdRules)
{
    Start();
    QSignalSpy spy(gpNet, &CNT_Net::AnswerReceived);
    // The blank after the colon is optional, the last of several SessionId lines wins, a second
    // colon spoils the line, and the name is case-sensitive. The path is too: /BACK/ in capitals
    // is not taken for an acknowledgement, so its answer is handed on, while the line with /heart/
    // and /back/ hands on nothing.
    struct Case {
        QStringList header;
        int session;   // 0: nothing handed on
    } cases[] = {
        {{QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("SessionId: 14")}, 14},
        {{QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("SessionId:14")}, 14},
        {{QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("SessionId: 14"), QStringLiteral("SessionId: 17")}, 17},
        {{QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("SessionId: 14: x")}, 0},
        {{QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("SessionId: 2")}, 0},
        {{QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("sessionid: 14")}, 0},
        {{QStringLiteral("GET /BACK/ HTTP/1.1"), QStringLiteral("SessionId: 17")}, 17},
        {{QStringLiteral("GET /heart/ /back/"), QStringLiteral("SessionId: 17")}, 0},
    };
    for (const Case& c : cases) {
        // The count below has to belong to this case alone. It is read right after the call, with
        // no event loop between, so the signal must be emitted before ParsingBackBuf returns.
        spy.clear();
        gpNet->ParsingBackBuf(NetReply{c.header, QStringLiteral("{\"result\": []}")});
        if (c.session == 0) {
            EXPECT_EQ(spy.count(), 0) << c.header.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(spy.count(), 1) << c.header.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(spy.at(0).at(0).toInt(), c.session);
            EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("{\"result\": []}"));
        }
    }
}
