/*
 * Tests the diary AI service end to end and through its static helpers. Most exchange tests start
 * a loopback server, save a provider configuration pointing at it, create the service with chosen
 * fallback keys and time limit, and compare the DiaryAiResult and the requests the server
 * recorded. The configuration has to be saved before the analysis starts, and the server's answer
 * set before the request arrives. FakeAiServer gives well-formed answers, while MisbehavingServer
 * breaks the exchange after the head or leaves out the length. The later tables check URL
 * resolution, prompts, body decoding and parsing without any network.
 */
#include "core/json/json.h"
#include "core/storage/storage_worker.h"
#include "features/diary/services/diary_ai_service.h"
#include "support/test_support.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace testing;
using namespace std::chrono_literals;

// Needed for the data tables that hold whole configurations, entries and failure codes as columns.
Q_DECLARE_METATYPE(DiaryAiFailure)
Q_DECLARE_METATYPE(DiaryAiProviderConfig)
Q_DECLARE_METATYPE(DiaryEntry)

namespace {

/// An AI provider on the loopback interface: records every request and answers as told.
class FakeAiServer final : public QAbstractHttpServer {
public:
    // The defaults describe a plain JSON success, so most tests only fill in the body.
    struct Answer {
        int status = 200;
        // When empty, the header is left out altogether, which is not the same as sending an empty
        // value.
        QByteArray contentType = "application/json";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> extraHeaders;
        /// Never answer at all.
        bool silent = false;
    };
    // Copies what the tests look at, since the request object belongs to the server and is only
    // lent to the handler.
    struct Received {
        QHttpServerRequest::Method method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Header names are compared without regard to case, as HTTP requires. The first match
        // wins, and an absent header gives an empty array.
        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers) {
                if (key.toLower() == name.toLower()) {
                    return value;
                }
            }
            return {};
        }
        // Complements header(), which would hide a header that was sent twice.
        int headerCount(const QByteArray& name) const
        {
            return int(std::count_if(headers.begin(), headers.end(),
                                     [&](const auto& header) { return header.first.toLower() == name.toLower(); }));
        }
    };

    // Port 0 lets the system pick a free port, so parallel runs do not collide. The chosen port is
    // kept for url().
    FakeAiServer() { m_port = listen(QHostAddress::LocalHost, 0); }

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    // Read when a request comes in and not when the server is made, so a test can set it at any
    // time before it starts the analysis.
    Answer answer;
    QList<Received> received;

protected:
    // Records the request, then writes the answer in wire order: status line, headers, body. It
    // returns true on both paths, which tells the base class that the request has been dealt with.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        Received seen{request.method(), request.url().path(), {}, request.body()};
        for (const auto& [key, value] : request.headers()) {
            seen.headers.append({key, value});
        }
        // Recorded before the silent check, so a request that gets no answer is still counted.
        received.append(seen);
        if (answer.silent) {
            // Claims the request but writes nothing, which leaves the client waiting on an open
            // connection.
            return true;
        }
        QHttpServerResponder responder = makeResponder(request, socket);
        // The cast lets a test pass its status as a plain int from a data column.
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
        if (!answer.contentType.isEmpty()) {
            responder.writeHeader("Content-Type", answer.contentType);
        }
        for (const auto& [key, value] : answer.extraHeaders) {
            responder.writeHeader(key, value);
        }
        // Tells the client where the body ends. Without it the end could only be marked by closing
        // the connection, which is the case MisbehavingServer covers.
        responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
        responder.writeBody(answer.body);
        return true;
    }

    // The base class demands this for requests that handleRequest() turns down. That one accepts
    // each request, so there is nothing to do here.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    quint16 m_port = 0;
};

/// A server that speaks just enough HTTP to misbehave: once a request has arrived it sends the
/// head of an answer and then either trickles the body a byte at a time, hangs up halfway, or
/// sends a body without announcing its length and ends it by closing the connection.
class MisbehavingServer final : public QObject {
public:
    // The first two announce a length they do not fulfil. The third sends a complete body and
    // merely leaves its length out.
    enum class Mode { trickle, hangUp, unannounced };

    // The body is used in unannounced mode only. The other two modes send a fixed beginning of
    // their own.
    explicit MisbehavingServer(Mode mode, QByteArray body = {})
        : m_mode(mode)
        , m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them all.
            // The sockets remain children of the server and are deleted with it.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Counts the bytes sent by the timer, without the fixed beginning of the body.
    int bytesTrickled() const { return m_trickled; }

private:
    void answer(QTcpSocket* socket)
    {
        // The request is thrown away unparsed. The first bytes to arrive are enough to trigger the
        // answer.
        socket->readAll();
        // A request can arrive in several pieces, each raising readyRead. The mark on the socket
        // keeps a later piece from starting a second answer or a second timer.
        if (socket->property("answered").toBool()) {
            return;
        }
        socket->setProperty("answered", true);
        if (m_mode == Mode::unannounced) {
            // With no Content-Length, the end of the connection is the only end of the body, so a
            // client has to read until it closes.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            socket->write(m_body);
            // Closes only after the pending bytes are written, so the body goes out whole.
            socket->disconnectFromHost();
            return;
        }
        // Promises 100000 bytes, of which the next line sends 12. At one more byte every 20 ms the
        // rest would take over half an hour, so the body does not complete within a test.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
        socket->write("{\"choices\": ");
        if (m_mode == Mode::hangUp) {
            // Pushes the head and the beginning of the body out first, so that the connection
            // breaks in the middle of an answer and not before it.
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        // A child of the socket, so the dripping ends when the socket is deleted.
        auto* drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [this, socket] {
            // A space keeps the body so far a valid beginning of JSON, so nothing about its
            // content gives a reason to stop reading.
            socket->write(" ");
            ++m_trickled;
        });
        drip->start(20);
    }

    Mode m_mode;
    QByteArray m_body;
    QTcpServer m_server;
    int m_trickled = 0;
};

// Wraps content in a chat completion envelope: an object whose first choice holds a message. It
// takes any JSON value, because some tests send the content as an array of parts.
QByteArray chatAnswer(const Json& content)
{
    Json message = Json::object();
    message["role"] = "assistant";
    message["content"] = content;
    Json choice = Json::object();
    choice["index"] = 0;
    choice["message"] = std::move(message);
    Json body = Json::object();
    body["id"] = "chatcmpl-1";
    body["choices"] = Json::array({std::move(choice)});
    return json::dumpCompact(body);
}

// The text becomes a JSON string inside the envelope. Content that is itself JSON is thus encoded
// twice, with its quotes escaped in the body, and the service has to parse twice to reach it.
QByteArray chatAnswer(const QString& content)
{
    return chatAnswer(json::fromString(content));
}

// The doubled backslash leaves a JSON escape in the text, which turns into a real line feed only
// when the content is parsed. It fills all four fields the service reads.
const QString goodContent = QStringLiteral(
    "{\"overview_text\": \"Quiet walk\\nA calm evening by the river.\", \"tags\": [\"walk\", \"river\"], "
    "\"emotional_support_text\": \"Sounds restful.\", \"question_suggestion_text\": \"Keep the habit.\"}");

// The id, mood and creation time are the same for each entry, so the texts, location and tags are
// the only things a test varies. Leaving out the location means absent, which is not the same as
// blank.
DiaryEntry entry(const QString& title, const QString& content, std::optional<QString> location = std::nullopt,
                 const QStringList& tags = {})
{
    DiaryEntry value;
    value.id = QStringLiteral("entry-1");
    value.title = title;
    value.content = content;
    value.mood = DiaryMood::fallback();
    value.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
    value.location = std::move(location);
    value.tags = tags;
    return value;
}

// Uses the custom preset, so the base URL and model come from the test. Passing no value as key
// means that none is saved, while a blank string is a saved key that is blank.
DiaryAiProviderConfig customConfig(const QString& baseUrl, const QString& model = QStringLiteral("test-model"),
                                   std::optional<QString> key = QStringLiteral("sk-test-key"))
{
    return DiaryAiProviderConfig{QStringLiteral("custom"), baseUrl, model, std::move(key)};
}

} // namespace

class TestDiaryAiService final : public QObject {
    Q_OBJECT

private:
    // Installs a factory with the given keys and limit, then reads the provider, which runs it.
    // The override has to come before the first read in that environment. Calling this before or
    // after saveConfig() both work, since the configuration is resolved when it is needed.
    static std::shared_ptr<DiaryAiService> makeService(TestEnvironment& env, const DiaryAiFallbackKeys& keys = {},
                                                       std::chrono::milliseconds limit = 15s)
    {
        // Keys and limit are captured by value, so the factory does not depend on this function's
        // arguments still being there.
        env.container().overrideWith(diaryAiServiceProvider, [keys, limit](ProviderContainer& container) {
            return std::make_shared<DiaryAiService>(container, keys, limit);
        });
        return env.container().read(diaryAiServiceProvider);
    }

    // Waits for the save to finish, so an analysis started afterwards finds the new configuration.
    static void saveConfig(TestEnvironment& env, const DiaryAiProviderConfig& config)
    {
        await(env.container().read(diaryAiConfigControllerProvider)->save(config));
    }

    // Passes the same three flags for each caller, so requests differ only through the entry and
    // the configuration. The default entry has a title and empty content, which is enough input to
    // be sent.
    static DiaryAiResult analyze(DiaryAiService& service, const DiaryEntry& value = entry(QStringLiteral("Walk"), {}))
    {
        return await(service.analyzeEntry(value, true, true, false));
    }

private Q_SLOTS:
    void postsTheExactRequest()
    {
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = chatAnswer(goodContent);
        // The spaces around the base URL must be gone by the time the request is built.
        saveConfig(env, customConfig(u"  " + server.url(QStringLiteral("/v1")) + u"  "));
        auto service = makeService(env);

        // The texts contain quotes, a line feed, characters beyond ASCII and outer spaces, so the
        // byte comparison below covers both escaping and trimming.
        const DiaryAiResult result =
            analyze(*service, entry(QStringLiteral(" Day \"one\" "), QStringLiteral("Walked\nby the 河. "),
                                    QStringLiteral("  Park "), {QStringLiteral("#walk"), QStringLiteral("#河")}));

        QCOMPARE(server.received.size(), 1);
        const FakeAiServer::Received& request = server.received.first();
        QCOMPARE(request.method, QHttpServerRequest::Method::Post);
        QCOMPARE(request.path, QStringLiteral("/v1/chat/completions"));
        // Counted as well as compared, because a header sent twice would still pass the comparison
        // of its first value.
        QCOMPARE(request.headerCount("Content-Type"), 1);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.headerCount("Authorization"), 1);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-test-key"));
        // The exact bytes, written out by hand: compact JSON, members in order, text as it is.
        const QByteArray expected = readFile(
            QStringLiteral(QUENLOW_PROJECT_DIR "/tests/features/diary/services/data/diary_ai_request_body.json"));
        // Makes a missing or unreadable data file show up as that, and not as a puzzling
        // difference in the body.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(request.body, expected);

        QVERIFY(result.isSuccess);
        // A success carries neither a failure nor a status code, although the server did answer
        // with 200.
        QCOMPARE(result.failure, std::nullopt);
        QCOMPARE(result.statusCode, std::nullopt);
        QCOMPARE(result.analysis->overviewText, QStringLiteral("Quiet walk\nA calm evening by the river."));
        QCOMPARE(result.analysis->suggestedTags, (QStringList{QStringLiteral("walk"), QStringLiteral("river")}));
        QCOMPARE(result.analysis->emotionalSupportText, std::optional<QString>(QStringLiteral("Sounds restful.")));
        QCOMPARE(result.analysis->questionSuggestionText, std::optional<QString>(QStringLiteral("Keep the habit.")));
        // The service leaves the time of analysis unset, so whoever stores the result has to fill
        // it in.
        QCOMPARE(result.analysis->analyzedAt, std::nullopt);
    }

    // A base URL that already ends in the endpoint path must not get it a second time.
    void aFullEndpointIsPostedToUnchanged()
    {
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = chatAnswer(goodContent);
        saveConfig(env, customConfig(server.url(QStringLiteral("/proxy/chat/completions"))));
        QVERIFY(analyze(*makeService(env)).isSuccess);
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().path, QStringLiteral("/proxy/chat/completions"));
    }

    void refusingStatusesFailWithTheirCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
        QTest::newRow("400") << 400;
        QTest::newRow("429") << 429;
    }

    void refusingStatusesFailWithTheirCode()
    {
        QFETCH(int, status);
        TestEnvironment env;
        FakeAiServer server;
        server.answer.status = status;
        // Even a body that would parse is not read after a refusal.
        server.answer.body = chatAnswer(goodContent);
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1/"))));
        // The failure carries the server's own code: a 401 gives requestFailed with 401.
        QCOMPARE(analyze(*makeService(env)), DiaryAiResult::failed(DiaryAiFailure::requestFailed, status));
        // One request only, so a refusal is not retried, not even after a 429 or 500.
        QCOMPARE(server.received.size(), 1);
    }

    // Shows that 400 is where refusals start. Anything lower counts on its body alone.
    void statusesBelow400GoOnToParsing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("201 with an analysis") << 201 << true;
        // A redirect is not followed: the key never goes to another address.
        QTest::newRow("302 is not followed") << 302 << false;
    }

    void statusesBelow400GoOnToParsing()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        TestEnvironment env;
        FakeAiServer server;
        server.answer.status = status;
        // The redirect's body is not JSON, so the result is invalidResponse. That differs from a
        // refusal, which would have been requestFailed with a status.
        server.answer.body = success ? chatAnswer(goodContent) : QByteArray("<html>moved</html>");
        // Points back to this same server, so a redirect that was followed would show up as a
        // second request in the count below.
        server.answer.extraHeaders = {{"Location", server.url(QStringLiteral("/elsewhere")).toUtf8()}};
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1/"))));
        const DiaryAiResult result = analyze(*makeService(env));
        QCOMPARE(result.isSuccess, success);
        if (!success) {
            QCOMPARE(result, DiaryAiResult::failed(DiaryAiFailure::invalidResponse));
        }
        QCOMPARE(server.received.size(), 1);
    }

    void aServerThatNeverAnswersRunsIntoTheTimeLimit()
    {
        TestEnvironment env;
        FakeAiServer server;
        server.answer.silent = true;
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1"))));
        // The short limit replaces the default of 15 seconds. Running out of time gives the same
        // failure as a broken connection, without a status.
        QCOMPARE(analyze(*makeService(env, {}, 300ms)), DiaryAiResult::failed(DiaryAiFailure::requestFailed));
        // Proves that the request did arrive, so the failure comes from the wait and not from the
        // connection.
        QCOMPARE(server.received.size(), 1);
    }

    void theTimeLimitCoversTheWholeExchange()
    {
        // Bytes keep arriving, so only a limit on the whole exchange can end the wait.
        TestEnvironment env;
        MisbehavingServer server(MisbehavingServer::Mode::trickle);
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1"))));
        QCOMPARE(analyze(*makeService(env, {}, 500ms)), DiaryAiResult::failed(DiaryAiFailure::requestFailed));
        // At one byte every 20 ms about 25 could go out in 500 ms. Asking for more than 3 leaves
        // room for a slow machine and still proves that data was flowing during the wait.
        QVERIFY(server.bytesTrickled() > 3);
    }

    // The sizes lie on both sides of the limit, 921600 bytes accepted and 2097152 refused, without
    // fixing its exact value. Each is tried with and without an announced length, since a check of
    // Content-Length alone would miss the second kind.
    void answersAreBoundedInSize_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("900 KiB with a length") << qsizetype(900 * 1024) << true << true;
        QTest::newRow("900 KiB without a length") << qsizetype(900 * 1024) << false << true;
        // A valid answer, only far too long: it used to be read whole and taken as a success.
        QTest::newRow("2 MiB with a length") << qsizetype(2 * 1024 * 1024) << true << false;
        QTest::newRow("2 MiB without a length") << qsizetype(2 * 1024 * 1024) << false << false;
    }

    void answersAreBoundedInSize()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, announced);
        QFETCH(bool, accepted);
        QByteArray body = chatAnswer(goodContent);
        // Fills up with spaces behind the JSON, which are allowed there. The body stays valid at
        // any size, so only its length can get it refused.
        body.append(QByteArray(size - body.size(), ' '));
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = body;
        MisbehavingServer unannounced(MisbehavingServer::Mode::unannounced, body);
        // Both servers run in each row, and the configuration decides which of them is asked.
        saveConfig(
            env, customConfig(announced ? server.url(QStringLiteral("/v1")) : unannounced.url(QStringLiteral("/v1"))));
        const DiaryAiResult result = analyze(*makeService(env));
        QCOMPARE(result.isSuccess, accepted);
        if (!accepted) {
            // Too much data counts as a failed request, not as an invalid response, and the 200 is
            // not reported.
            QCOMPARE(result, DiaryAiResult::failed(DiaryAiFailure::requestFailed));
        }
    }

    // In the second row the client has already seen a 200 in the head. The failure must still come
    // without a status, as the exchange did not complete.
    void transportFailuresHaveNoStatus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused connection") << QStringLiteral("refused");
        QTest::newRow("stream broken after the head") << QStringLiteral("hangUp");
    }

    void transportFailuresHaveNoStatus()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        MisbehavingServer hangingUp(MisbehavingServer::Mode::hangUp);
        QString base = hangingUp.url(QStringLiteral("/v1"));
        if (kind == u"refused") {
            // Listening and closing again yields a port number on which nothing answers. The port
            // has to be read before close(), because a server that is not listening reports 0.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            base = QStringLiteral("http://127.0.0.1:%1/v1").arg(closed.serverPort());
            closed.close();
        }
        saveConfig(env, customConfig(base));
        QCOMPARE(analyze(*makeService(env)), DiaryAiResult::failed(DiaryAiFailure::requestFailed));
    }

    void answersAreDecodedByTheirContentType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("overview"); // null: invalidResponse

        // Builds the smallest accepted analysis around one text. A row that needs a raw byte puts
        // a question mark in the text and replaces it afterwards, which works because the rest of
        // the body has none.
        const auto answer = [](const QString& overview) {
            return chatAnswer(QStringLiteral("{\"overview_text\": \"%1\"}").arg(overview));
        };
        QTest::newRow("json without charset is UTF-8")
            << QByteArray("application/json") << answer(QStringLiteral("Café 日記")) << QStringLiteral("Café 日記");
        // In UTF-8 the byte E9 opens a sequence of three, but a backslash follows it here. JSON
        // without a charset is decoded strictly, so the whole answer is refused and not patched
        // up.
        QTest::newRow("json with broken UTF-8")
            << QByteArray("application/json") << QByteArray(answer(QStringLiteral("Caf?")).replace('?', '\xe9'))
            << QString();
        QTest::newRow("text without charset is Latin-1")
            << QByteArray("text/plain") << QByteArray(answer(QStringLiteral("Caf?")).replace('?', '\xe9'))
            << QStringLiteral("Café");
        // The two UTF-8 bytes of é, C3 and A9, are read as one Latin-1 character each, which gives
        // Ã and ©.
        QTest::newRow("no content type is Latin-1")
            << QByteArray() << answer(QStringLiteral("Café")) << QStringLiteral("CafÃ©");
        QTest::newRow("named charset on text")
            << QByteArray("text/plain; charset=utf-8") << answer(QStringLiteral("日記")) << QStringLiteral("日記");
        // A charset that is named wins over the JSON default, so the same byte that broke the
        // UTF-8 row is accepted here.
        QTest::newRow("Latin-1 named on json")
            << QByteArray("application/json; charset=ISO-8859-1")
            << QByteArray(answer(QStringLiteral("Caf?")).replace('?', '\xe9')) << QStringLiteral("Café");
        // Media type, parameter name and charset are recognised in any case, a parameter in front
        // is skipped and the quotes are removed. The body is the string's own UTF-16 memory, two
        // bytes per unit, which matches the label on a little-endian machine.
        QTest::newRow("quoted UTF-16 charset")
            << QByteArray("Application/JSON; foo=bar; Charset=\"UTF-16LE\"")
            << QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(answer(QStringLiteral("日記"))).utf16()),
                          QString::fromUtf8(answer(QStringLiteral("日記"))).size() * 2)
            << QStringLiteral("日記");
        QTest::newRow("unknown charset is Latin-1")
            << QByteArray("application/json; charset=x-unknown")
            << QByteArray(answer(QStringLiteral("Caf?")).replace('?', '\xe9')) << QStringLiteral("Café");
        // The content as a whole is not JSON, so the object has to be cut out of the text around
        // it.
        QTest::newRow("fenced object after a sentence")
            << QByteArray("application/json")
            << chatAnswer(
                   QStringLiteral("Here is the analysis:\n```json\n{\"overview_text\": \"Fenced\"}\n```\nEnjoy!"))
            << QStringLiteral("Fenced");
        // The bare string and the part whose text is a number are skipped. The two remaining texts
        // are joined with nothing between them, which gives one complete object.
        QTest::newRow("content as an array of parts")
            << QByteArray("application/json")
            << chatAnswer(
                   Json::array({Json{{"type", "text"}, {"text", "{\"overview_text\": "}}, "loose",
                                Json{{"type", "text"}, {"text", 5}}, Json{{"type", "text"}, {"text", "\"Parts\"}"}}}))
            << QStringLiteral("Parts");
        // The JSON is well-formed, but a blank overview and no tags leave nothing to show, so it
        // counts as an invalid response.
        QTest::newRow("empty analysis") << QByteArray("application/json")
                                        << chatAnswer(QStringLiteral("{\"overview_text\": \" \", \"tags\": []}"))
                                        << QString();
        QTest::newRow("not json") << QByteArray("application/json") << QByteArray("Bad gateway") << QString();
    }

    void answersAreDecodedByTheirContentType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, overview);
        TestEnvironment env;
        FakeAiServer server;
        server.answer.contentType = contentType;
        server.answer.body = body;
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1"))));
        const DiaryAiResult result = analyze(*makeService(env));
        // Asks for null and not for empty, since the null string is the table's mark for an
        // expected failure.
        if (overview.isNull()) {
            QCOMPARE(result, DiaryAiResult::failed(DiaryAiFailure::invalidResponse));
        } else {
            QVERIFY(result.isSuccess);
            QCOMPARE(result.analysis->overviewText, overview);
        }
    }

    // Besides the failures themselves, the rows fix part of the order of the checks: a missing key
    // is reported before anything else, and missing input before a base URL that does not parse.
    void failuresFoundBeforeSendingSendNothing_data()
    {
        QTest::addColumn<DiaryAiProviderConfig>("config");
        QTest::addColumn<DiaryEntry>("value");
        QTest::addColumn<DiaryAiFailure>("failure");

        const DiaryEntry written = entry(QStringLiteral("Title"), QStringLiteral("Text"));
        const DiaryEntry blank =
            entry(QStringLiteral("  "), QStringLiteral("\n\t"), QStringLiteral("   "), QStringList());
        // Only a placeholder: the test replaces its host and port with those of a running server.
        const QString port = QStringLiteral("http://127.0.0.1:9/v1");
        QTest::newRow("no key anywhere") << customConfig(port, QStringLiteral("m"), std::nullopt) << written
                                         << DiaryAiFailure::apiKeyMissing;
        QTest::newRow("a blank key") << customConfig(port, QStringLiteral("m"), QStringLiteral("  ")) << written
                                     << DiaryAiFailure::apiKeyMissing;
        // Key, base URL, model and entry are all missing at once, so the result shows which check
        // comes first.
        QTest::newRow("the key is checked first")
            << customConfig(QString(), QString(), std::nullopt) << blank << DiaryAiFailure::apiKeyMissing;
        QTest::newRow("custom without base URL")
            << customConfig(QStringLiteral("  ")) << written << DiaryAiFailure::configurationInvalid;
        QTest::newRow("custom without model")
            << customConfig(port, QStringLiteral(" ")) << written << DiaryAiFailure::configurationInvalid;
        QTest::newRow("bare host and path")
            << customConfig(QStringLiteral("api.example.com/v1")) << written << DiaryAiFailure::configurationInvalid;
        // Read as a URL, localhost stands in the place of the scheme here, so this is neither http
        // nor https.
        QTest::newRow("host and port without scheme")
            << customConfig(QStringLiteral("localhost:9/v1")) << written << DiaryAiFailure::configurationInvalid;
        QTest::newRow("another scheme") << customConfig(QStringLiteral("ftp://127.0.0.1/v1")) << written
                                        << DiaryAiFailure::configurationInvalid;
        QTest::newRow("no host") << customConfig(QStringLiteral("https:///v1")) << written
                                 << DiaryAiFailure::configurationInvalid;
        QTest::newRow("nothing written") << customConfig(port) << blank << DiaryAiFailure::insufficientInput;
        QTest::newRow("nothing written, location absent")
            << customConfig(port) << entry(QString(), QString()) << DiaryAiFailure::insufficientInput;
        // The same base URL as in the bare host row, which fails as invalid configuration there.
        // With a blank entry the input is reported first.
        QTest::newRow("input is checked before the URL is parsed")
            << customConfig(QStringLiteral("api.example.com/v1")) << blank << DiaryAiFailure::insufficientInput;
    }

    void failuresFoundBeforeSendingSendNothing()
    {
        QFETCH(DiaryAiProviderConfig, config);
        QFETCH(DiaryEntry, value);
        QFETCH(DiaryAiFailure, failure);
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = chatAnswer(goodContent);
        // Any request that did go out would reach this server.
        config.baseUrl.replace(QStringLiteral("http://127.0.0.1:9"), server.url(QString()));
        saveConfig(env, config);
        QCOMPARE(analyze(*makeService(env), value), DiaryAiResult::failed(failure));
        QVERIFY(server.received.isEmpty());
    }

    // The keys are tried in turn: saved, then the first variable, then the second. A blank one
    // counts as missing at each step, and the one chosen is trimmed, so " env-1 " is sent as
    // env-1.
    void theFallbackKeyStandsInOnlyForAMissingKey_data()
    {
        QTest::addColumn<QString>("saved"); // null: none saved
        QTest::addColumn<QString>("diaryAiKey");
        QTest::addColumn<QString>("dashScopeKey");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("newer variable first") << QString() << " env-1 "
                                              << "env-2" << QByteArray("Bearer env-1");
        QTest::newRow("older variable when the newer is blank") << QString() << "   "
                                                                << " env-2 " << QByteArray("Bearer env-2");
        QTest::newRow("a saved key wins") << "mine"
                                          << "env-1"
                                          << "env-2" << QByteArray("Bearer mine");
        QTest::newRow("a blank saved key is none") << "  "
                                                   << ""
                                                   << "env-2" << QByteArray("Bearer env-2");
    }

    void theFallbackKeyStandsInOnlyForAMissingKey()
    {
        QFETCH(QString, saved);
        QFETCH(QString, diaryAiKey);
        QFETCH(QString, dashScopeKey);
        QFETCH(QByteArray, authorization);
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = chatAnswer(goodContent);
        // A null string in the table becomes no saved key at all. The row with two spaces saves a
        // blank key, which has to lead to the fallback just the same.
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1")), QStringLiteral("m"),
                                     saved.isNull() ? std::nullopt : std::optional<QString>(saved)));
        QVERIFY(analyze(*makeService(env, DiaryAiFallbackKeys{diaryAiKey, dashScopeKey})).isSuccess);
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().header("Authorization"), authorization);
        // The fallback is never stored.
        QVERIFY(!readFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/diary_ai_settings.json")))
                     .contains("env-"));
    }

    void theFallbackKeysComeFromTheEnvironment()
    {
        // Environment variables belong to the whole process, so they are removed again further
        // down and do not reach the tests that follow.
        qputenv("DIARY_AI_API_KEY", "  from-env  ");
        qputenv("DASHSCOPE_API_KEY", "older");
        const DiaryAiFallbackKeys keys = DiaryAiFallbackKeys::fromEnvironment();
        // The first variable wins although both are set, and its outer spaces are gone.
        QCOMPARE(keys.fallbackKey(), QStringLiteral("from-env"));

        // The provider reads them when it creates the service.
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = chatAnswer(goodContent);
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1")), QStringLiteral("m"), std::nullopt));
        // Reads the provider without makeService(), whose override would supply keys of its own
        // and bypass the environment.
        auto service = env.container().read(diaryAiServiceProvider);
        // Cleared after the service exists but before it is used, so the request below can only
        // succeed with keys taken at creation.
        qunsetenv("DIARY_AI_API_KEY");
        qunsetenv("DASHSCOPE_API_KEY");
        QVERIFY(analyze(*service).isSuccess);
        QCOMPARE(server.received.first().header("Authorization"), QByteArray("Bearer from-env"));
        QCOMPARE(DiaryAiFallbackKeys::fromEnvironment().fallbackKey(), QString());
    }

    // The title, content and location are all missing. A tag is enough on its own for the entry to
    // be sent.
    void anEntryWithOnlyOneTagIsAnalysed()
    {
        TestEnvironment env;
        FakeAiServer server;
        server.answer.body = chatAnswer(goodContent);
        saveConfig(env, customConfig(server.url(QStringLiteral("/v1"))));
        QVERIFY(
            analyze(*makeService(env), entry(QString(), QString(), std::nullopt, {QStringLiteral("#solo")})).isSuccess);
        // The user prompt is JSON carried as a string inside the JSON request, so its quotes
        // appear in the body with a backslash in front.
        QVERIFY(server.received.first().body.contains(R"(\"tags\":[\"#solo\"])"));
    }

    // Each block has its own environment, because the holder keeps what it has loaded or failed to
    // load for as long as its container lives.
    void theConfigurationIsResolvedFromHolderStorageOrDefault()
    {
        {
            // While the holder still loads, the stored configuration is read directly.
            TestEnvironment env;
            // Written straight to disk before anything reads the holder, so the value can only be
            // known through the file.
            writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/diary_ai_settings.json")),
                      R"({"ai_provider_preset": "gemini", "ai_model": "stored", "ai_api_key": "k"})");
            auto service = makeService(env);
            // Holding the storage worker keeps the holder's first load from ending too soon.
            QSemaphore release;
            // The job blocks the worker until the semaphore is released. It refers to the local
            // semaphore, so it has to finish before this block ends, which the await at the end
            // ensures.
            const QFuture<void> held =
                env.container().read(storageWorkerProvider)->submit([&release] { release.acquire(); });
            const QFuture<DiaryAiProviderConfig> resolved = service->resolveConfig();
            // Checked while the worker is still blocked. After the release the load could end at
            // any moment, and the test would no longer show what happens during loading.
            QVERIFY(env.container().read(diaryAiConfigControllerProvider)->state().isLoading());
            release.release();
            QCOMPARE(await(resolved).model, QStringLiteral("stored"));
            await(held);
        }
        {
            // The holder's value wins over the file once loaded.
            TestEnvironment env;
            auto service = makeService(env);
            saveConfig(env, customConfig(QStringLiteral("https://held.example/")));
            // Empties the file behind the holder's back. If the service read the file again, it
            // would not return the saved address.
            writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/diary_ai_settings.json")), "{}");
            QCOMPARE(await(service->resolveConfig()).baseUrl, QStringLiteral("https://held.example/"));
        }
        {
            // Neither holder nor file can be read: the default configuration.
            TestEnvironment env;
            // Creates a directory where the settings file belongs, so reading it as a file fails.
            QVERIFY(QDir().mkpath(QDir(env.dataRoot()).filePath(QStringLiteral("settings/diary_ai_settings.json"))));
            auto service = makeService(env);
            QCOMPARE(await(service->resolveConfig()), defaultDiaryAiConfig());
            QVERIFY(env.container().read(diaryAiConfigControllerProvider)->state().hasError());
            // The second call meets a holder that has already failed, while the first one started
            // its load. Both have to end in the default.
            QCOMPARE(await(service->resolveConfig()), defaultDiaryAiConfig());
            // Without a key in the default configuration that ends as a missing key.
            QCOMPARE(analyze(*service), DiaryAiResult::failed(DiaryAiFailure::apiKeyMissing));
        }
    }

    void requestUrlsAreResolved_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url"); // null: none
        QTest::newRow("spaces and no slash") << "  https://h.example/v1  "
                                             << "https://h.example/v1/chat/completions";
        QTest::newRow("trailing slash") << "https://h.example/v1/"
                                        << "https://h.example/v1/chat/completions";
        QTest::newRow("full endpoint") << "https://h.example/x/chat/completions"
                                       << "https://h.example/x/chat/completions";
        // Only an exact ending counts as the full endpoint. With a slash behind it, the address is
        // taken as a base and the path is added once more.
        QTest::newRow("endpoint with slash") << "https://h.example/chat/completions/"
                                             << "https://h.example/chat/completions/chat/completions";
        // The ending is compared with regard to case, since paths in a URL are case-sensitive.
        QTest::newRow("endpoint in capitals") << "https://h.example/Chat/Completions"
                                              << "https://h.example/Chat/Completions/chat/completions";
        QTest::newRow("blank") << " \t " << QString();
        // This step works on text and does not validate. An address without a scheme is refused
        // later, when the request is about to be sent.
        QTest::newRow("bare host kept as text") << "h.example"
                                                << "h.example/chat/completions";
    }

    void requestUrlsAreResolved()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        // No URL for a blank base is a missing value and not an empty string.
        QCOMPARE(DiaryAiService::resolveRequestUrl(base), url.isNull() ? std::nullopt : std::optional<QString>(url));
    }

    // True means http to a host other than this machine. Loopback traffic does not leave the
    // machine, so it does not count.
    void clearTextEndpoints_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("inClear");
        QTest::newRow("https") << "https://api.openai.com/v1/" << false;
        QTest::newRow("http to another host") << "http://ai.example/v1" << true;
        // Scheme and host are matched in any case.
        QTest::newRow("HTTP in capitals") << "HTTP://AI.example/v1" << true;
        QTest::newRow("http to a LAN address") << "http://192.168.1.20:8080/v1" << true;
        QTest::newRow("localhost") << "http://localhost:11434/v1" << false;
        // Names ending in .localhost are reserved for loopback, so they count as local like
        // localhost itself.
        QTest::newRow("a localhost name") << "http://ollama.localhost/v1" << false;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:8080/v1" << false;
        // The whole 127 block is loopback, not just its first address.
        QTest::newRow("127.3.4.5") << "http://127.3.4.5/v1" << false;
        QTest::newRow("::1") << "http://[::1]:8080/v1" << false;
        // The name starts with localhost but belongs to another domain, so a comparison of the
        // beginning alone would get this wrong.
        QTest::newRow("localhost lookalike") << "http://localhost.evil.example/v1" << true;
        // Without a usable http address nothing would travel at all, so blank or unparsable text
        // gives false and not a warning.
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("not a URL") << "h.example" << false;
    }

    void clearTextEndpoints()
    {
        QFETCH(QString, baseUrl);
        QFETCH(bool, inClear);
        QCOMPARE(DiaryAiService::travelsInClear(baseUrl), inClear);
    }

    // One text that is not blank is enough, whichever field it is in. The blank rows use spaces
    // and a line feed, so the check has to trim and not just look for empty strings.
    void inputIsEmptyOnlyWithoutAnyText_data()
    {
        QTest::addColumn<DiaryEntry>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("title") << entry(QStringLiteral(" t "), QString()) << false;
        QTest::newRow("content") << entry(QString(), QStringLiteral("c")) << false;
        QTest::newRow("location") << entry(QString(), QString(), QStringLiteral(" Park ")) << false;
        QTest::newRow("one tag") << entry(QString(), QString(), std::nullopt, {QStringLiteral("#x")}) << false;
        QTest::newRow("blank everything")
            << entry(QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral(" ")) << true;
        QTest::newRow("nothing") << entry(QString(), QString()) << true;
    }

    void inputIsEmptyOnlyWithoutAnyText()
    {
        QFETCH(DiaryEntry, value);
        QFETCH(bool, empty);
        QCOMPARE(DiaryAiService::isInputEmpty(value), empty);
    }

    void systemPromptsHaveFourteenLines_data()
    {
        QTest::addColumn<bool>("emotional");
        QTest::addColumn<bool>("problem");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("Chinese without options")
            << false << false << true
            << QStringLiteral("You are a diary analysis assistant.\nReturn JSON only.\n"
                              "The JSON object must use exactly these keys: \"overview_text\", \"tags\".\n"
                              "\"overview_text\" must be a string.\n\"tags\" must be an array of short strings.\n"
                              "\n\nDo not include markdown, code fences, or extra fields.\n"
                              "Write the overview text and tags in Simplified Chinese unless the diary is clearly "
                              "written in another language.\n"
                              "The first line of \"overview_text\" should be a concise natural title.\n"
                              "After the first line, add a short diary summary in 1-3 sentences.\n"
                              "Return 3-6 tags when possible, and avoid duplicates.\n\n\n");
        QTest::newRow("emotional only")
            << true << false << false
            << QStringLiteral("You are a diary analysis assistant.\nReturn JSON only.\n"
                              "The JSON object must use exactly these keys: \"overview_text\", \"tags\", "
                              "\"emotional_support_text\".\n"
                              "\"overview_text\" must be a string.\n\"tags\" must be an array of short strings.\n"
                              "\"emotional_support_text\" must combine emotional companionship, comforting reply, "
                              "response style, and priority support into one empathetic paragraph.\n"
                              "\nDo not include markdown, code fences, or extra fields.\n"
                              "Write the overview text and tags in the same language as the diary entry. Use "
                              "English when the language is unclear.\n"
                              "The first line of \"overview_text\" should be a concise natural title.\n"
                              "After the first line, add a short diary summary in 1-3 sentences.\n"
                              "Return 3-6 tags when possible, and avoid duplicates.\n"
                              "The emotional-support text should feel warm, emotionally aware, and gently "
                              "supportive.\n\n");
        QTest::newRow("problem only, Chinese")
            << false << true << true
            << QStringLiteral("You are a diary analysis assistant.\nReturn JSON only.\n"
                              "The JSON object must use exactly these keys: \"overview_text\", \"tags\", "
                              "\"question_suggestion_text\".\n"
                              "\"overview_text\" must be a string.\n\"tags\" must be an array of short strings.\n"
                              "\n\"question_suggestion_text\" must combine the core trouble and the brief analysis "
                              "into one concise empathetic paragraph.\n"
                              "Do not include markdown, code fences, or extra fields.\n"
                              "Write the overview text and tags in Simplified Chinese unless the diary is clearly "
                              "written in another language.\n"
                              "The first line of \"overview_text\" should be a concise natural title.\n"
                              "After the first line, add a short diary summary in 1-3 sentences.\n"
                              "Return 3-6 tags when possible, and avoid duplicates.\n\n"
                              "Keep the problem-suggestion text empathetic and concise. Avoid lecturing, blame, "
                              "pressure, or moralizing.\n");
    }

    void systemPromptsHaveFourteenLines()
    {
        QFETCH(bool, emotional);
        QFETCH(bool, problem);
        QFETCH(bool, chinese);
        QFETCH(QString, prompt);
        const QString built = DiaryAiService::buildSystemPrompt(emotional, problem, chinese);
        QCOMPARE(built, prompt);
        // Each line ends in a line feed, the last one included, so 14 of them mean 14 lines.
        QCOMPARE(built.count(u'\n'), 14);
    }

    void theUserPromptIsCompactJson()
    {
        QCOMPARE(
            DiaryAiService::buildUserPrompt(entry(QStringLiteral("\tT\u00e9"), QStringLiteral("a\\b\x01"))),
            QStringLiteral("{\"task\":\"Analyze this diary entry and return JSON.\",\"entry\":{\"title\":\"T\u00e9\","
                           "\"content\":\"a\\\\b\\u0001\",\"location\":\"\",\"tags\":[]}}"));
        // Tags go as stored, untrimmed.
        QVERIFY(DiaryAiService::buildUserPrompt(entry(QString(), QString(), std::nullopt, {QStringLiteral(" #a ")}))
                    .endsWith(QStringLiteral("\"tags\":[\" #a \"]}}")));
    }

    // A named charset is used if it is known and Latin-1 if it is not. With none named, JSON is
    // read as UTF-8 and anything else as Latin-1. Bytes that do not fit UTF-8 or ASCII give no
    // text at all.
    void bodiesAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // null: cannot be decoded
        QTest::newRow("json utf-8") << QByteArray("application/json") << QByteArray("\xe6\x97\xa5") << "日";
        // The last byte of the three-byte character is cut off, so strict decoding fails.
        QTest::newRow("json bad utf-8") << QByteArray("application/json") << QByteArray("\xe6\x97") << QString();
        QTest::newRow("json with a parameter but no charset")
            << QByteArray("application/json; version=2") << QByteArray("\xe6\x97\xa5") << "日";
        // The bytes that were one character as JSON become three here, one for each byte.
        QTest::newRow("text latin-1") << QByteArray("text/plain") << QByteArray("\xe6\x97\xa5")
                                      << QString::fromLatin1("\xe6\x97\xa5");
        // Latin-1 maps each byte to a character, so this fallback cannot fail.
        QTest::newRow("nothing") << QByteArray() << QByteArray("\xff") << "ÿ";
        QTest::newRow("ascii") << QByteArray("text/plain; charset=US-ASCII") << QByteArray("ok") << "ok";
        QTest::newRow("ascii with a high byte")
            << QByteArray("text/plain; charset=us-ascii") << QByteArray("\xe9") << QString();
        QTest::newRow("latin1 alias") << QByteArray("application/json;charset=latin1") << QByteArray("\xe9") << "é";
        QTest::newRow("utf-8 named") << QByteArray("text/html; charset=UTF-8") << QByteArray("\xc3\xa9") << "é";
        // An empty charset counts as named but unknown. It leads to Latin-1 and not back to the
        // UTF-8 default for JSON, hence two characters for one é.
        QTest::newRow("empty charset") << QByteArray("application/json; charset=") << QByteArray("\xc3\xa9") << "Ã©";
    }

    void bodiesAreDecoded()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(DiaryAiService::decodeBody(body, contentType),
                 text.isNull() ? std::nullopt : std::optional<QString>(text));
    }

    void suggestionsAreParsed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("overview");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("emotional"); // null: absent
        QTest::addColumn<QString>("problem");   // null: absent

        // Leaves out the section texts by default. A null string stands for an absent section, so
        // a row that expects one has to give its text.
        const auto row = [](const char* name, const QString& content, const QString& overview,
                            const QStringList& tags = {}, const QString& emotional = QString(),
                            const QString& problem = QString()) {
            QTest::newRow(name) << chatAnswer(content) << true << overview << tags << emotional << problem;
        };
        // For bodies that yield no analysis. The remaining columns are filled only because a row
        // needs them all, and the test returns before it compares them.
        const auto none = [](const char* name, const QByteArray& body) {
            QTest::newRow(name) << body << false << QString() << QStringList() << QString() << QString();
        };

        // Spaces at both ends are removed, while the line feed that separates title and summary
        // stays.
        row("plain object", QStringLiteral(R"({"overview_text": "  T\nS  ", "tags": ["a", "b"]})"),
            QStringLiteral("T\nS"), {QStringLiteral("a"), QStringLiteral("b")});
        row("fenced with a sentence before",
            QStringLiteral("Sure! Here it is:\n```json\n{\"overview_text\": \"Fenced\"}\n```"),
            QStringLiteral("Fenced"));
        row("camel-case overview", QStringLiteral(R"({"overviewText": "Camel"})"), QStringLiteral("Camel"));
        row("null overview gives way to camel case", QStringLiteral(R"({"overview_text": null, "overviewText": "C"})"),
            QStringLiteral("C"));
        // The number is not null, so it is taken as the overview and the camel-case name is no
        // longer looked at. As it is no text, title and summary are joined with a line feed
        // instead.
        row("overview of another type gives way to title and summary",
            QStringLiteral(R"({"overview_text": 5, "overviewText": "ignored", "title": "T", "summary": "S"})"),
            QStringLiteral("T\nS"));
        row("title and summary", QStringLiteral(R"({"title": " Title ", "summary": " Summary "})"),
            QStringLiteral("Title\nSummary"));
        // The blank title is dropped together with its line feed, so the result does not start
        // with an empty line.
        row("summary only", QStringLiteral(R"({"title": "  ", "summary": "Only summary", "tags": "x"})"),
            QStringLiteral("Only summary"), {QStringLiteral("x")});
        // Splitting at comma, slash and bar gives #Work, work, 家庭 and #. The leading # is removed,
        // the second work is a duplicate whatever its case, and the last piece is empty. The first
        // spelling is the one kept.
        row("tags in one string", QStringLiteral("{\"overview_text\": \"o\", \"tags\": \"#Work, work/家庭|#\"}"),
            QStringLiteral("o"), {QStringLiteral("Work"), QStringLiteral("家庭")});
        row("runs of separators and line feeds",
            QStringLiteral(R"({"overview_text": "o", "tags": ",,a\n\n/b||  c  ,"})"), QStringLiteral("o"),
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        row("full-width comma is no separator", QStringLiteral(R"({"overview_text": "o", "tags": "甲，乙"})"),
            QStringLiteral("o"), {QStringLiteral("甲，乙")});
        row("eight tags give six",
            QStringLiteral(R"({"overview_text": "o", "tags": ["1","2","3","4","5","6","7","8"]})"), QStringLiteral("o"),
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
             QStringLiteral("6")});
        // Here a, A and #a are one tag, so b to f fill the six places and g is left out. Cutting
        // to six before removing duplicates would have stopped at d.
        row("duplicates do not count toward six",
            QStringLiteral(
                "{\"overview_text\": \"o\", \"tags\": [\"a\",\"A\",\"#a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"]}"),
            QStringLiteral("o"),
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
             QStringLiteral("f")});
        // Values that are not strings are skipped without spoiling the rest. All # signs at the
        // front are removed, but the one at the end belongs to the tag.
        row("tag array skips other values",
            QStringLiteral("{\"overview_text\": \"o\", \"tags\": [1, null, \" ##Deep # \", {\"a\": 1}, \"  \"]}"),
            QStringLiteral("o"), {QStringLiteral("Deep #")});
        row("tags of another type", QStringLiteral(R"({"overview_text": "o", "tags": {"a": 1}})"), QStringLiteral("o"));
        // Tags alone make an analysis, and the overview is then empty.
        row("only tags", QStringLiteral(R"({"tags": ["solo"]})"), QString(), {QStringLiteral("solo")});
        row("section texts",
            QStringLiteral(R"({"overview_text": "o", "emotional_support_text": " Warm ",)"
                           R"( "question_suggestion_text": " Try "})"),
            QStringLiteral("o"), {}, QStringLiteral("Warm"), QStringLiteral("Try"));
        row("camel-case section texts",
            QStringLiteral(R"({"overview_text": "o", "emotionalSupportText": "W", "questionSuggestionText": "Q"})"),
            QStringLiteral("o"), {}, QStringLiteral("W"), QStringLiteral("Q"));
        // The blank section text counts as missing, so it is put together from its parts, each of
        // which may be written in either naming style. The empty comfort_reply is left out and
        // leaves no extra blank line.
        row("section parts joined by blank lines",
            QStringLiteral(R"({"overview_text": "o", "emotional_support_text": "  ", "emotion_category": "Sad",)"
                           R"( "companionStyle": "Gentle", "comfort_reply": "", "priorityFeedback": "Rest",)"
                           R"( "distress_identification": "Work", "problem_analysis": "Too much"})"),
            QStringLiteral("o"), {}, QStringLiteral("Sad\n\nGentle\n\nRest"), QStringLiteral("Work\n\nToo much"));
        row("null snake-case part gives way to camel case",
            QStringLiteral(R"({"overview_text": "o", "comfort_reply": null, "comfortReply": "There"})"),
            QStringLiteral("o"), {}, QStringLiteral("There"));
        // A section text by itself also makes an analysis, without overview or tags.
        row("only a section text", QStringLiteral(R"({"question_suggestion_text": "Q"})"), QString(), {}, QString(),
            QStringLiteral("Q"));
        row("whole content is JSON after trimming", QStringLiteral("  \n{\"overview_text\": \"Trim\"}\n "),
            QStringLiteral("Trim"));

        // The number between the parts is skipped. Outer spaces are trimmed after joining, so the
        // pieces need not be clean by themselves.
        QTest::newRow("content parts") << chatAnswer(Json::array(
                                              {Json{{"text", " {\"overview_text\""}}, 7, Json{{"text", ": \"P\"} "}}}))
                                       << true << QStringLiteral("P") << QStringList() << QString() << QString();

        none("body is no JSON", QByteArray("oops"));
        none("body is an array", QByteArray("[]"));
        none("no choices", QByteArray(R"({"error": "x"})"));
        none("empty choices", QByteArray(R"({"choices": []})"));
        none("choices of another type", QByteArray(R"({"choices": {"message": {"content": "{}"}}})"));
        // Only the first choice is looked at, even though the second one has the right shape.
        none("first choice no object", QByteArray(R"({"choices": ["x", {"message": {"content": "{}"}}]})"));
        none("message no object", QByteArray(R"({"choices": [{"message": "{}"}]})"));
        none("content of another type", QByteArray(R"({"choices": [{"message": {"content": 5}}]})"));
        none("blank content", chatAnswer(QStringLiteral("  \n ")));
        none("content parts without text", chatAnswer(Json::parse(R"([{"type": "image"}, {"text": "  "}])")));
        // Content that parses as JSON as a whole is judged as it stands. The object inside the
        // array is not dug out, although a search for braces would find it.
        none("content is JSON but no object", chatAnswer(QStringLiteral("[{\"overview_text\": \"x\"}]")));
        none("content is a JSON string", chatAnswer(QStringLiteral("\"{\\\"overview_text\\\": \\\"x\\\"}\"")));
        none("no braces", chatAnswer(QStringLiteral("I cannot help with that.")));
        // The last closing brace comes before the first opening one, so there is no range to cut
        // out.
        none("closing before opening", chatAnswer(QStringLiteral("} nothing {")));
        // The cut runs from the first opening to the last closing brace and so begins at {x},
        // which is not JSON. No second attempt is made with a smaller range.
        none("first and last brace take in too much",
             chatAnswer(QStringLiteral(R"(Note {x} then {"overview_text": "{a}"} end)")));
        // The braces are found, but the comma before the closing one is not allowed in JSON.
        none("broken object", chatAnswer(QStringLiteral("Here: {\"overview_text\": \"x\",} done")));
    }

    void suggestionsAreParsed()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(QString, overview);
        QFETCH(QStringList, tags);
        QFETCH(QString, emotional);
        QFETCH(QString, problem);
        // Calls the parser directly with decoded text, so these rows need no server, configuration
        // or key.
        const std::optional<DiaryEntryAiAnalysis> analysis = DiaryAiService::parseSuggestion(QString::fromUtf8(body));
        QCOMPARE(analysis.has_value(), found);
        if (!found) {
            return;
        }
        // The overview is a plain string and not optional, so a missing one is compared as empty.
        // The section texts below are optional and have to be absent.
        QCOMPARE(analysis->overviewText, overview.isNull() ? QString() : overview);
        QCOMPARE(analysis->suggestedTags, tags);
        QCOMPARE(analysis->emotionalSupportText, emotional.isNull() ? std::nullopt : std::optional<QString>(emotional));
        QCOMPARE(analysis->questionSuggestionText, problem.isNull() ? std::nullopt : std::optional<QString>(problem));
        QCOMPARE(analysis->analyzedAt, std::nullopt);
    }
};

// Runs with a QCoreApplication, as networking and futures need an event loop but no windows.
QTEST_GUILESS_MAIN(TestDiaryAiService)
#include "tst_diary_ai_service.moc"
