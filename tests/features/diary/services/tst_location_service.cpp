/*
 * Tests the location lookup on three levels. The text helpers are called directly with tables of
 * input and expected output. Reverse geocoding runs over real HTTP against a small server on the
 * loopback interface, whose mode, status and body each test sets before the request. Whole lookups
 * then join that server to a fake position source, a scripted Qt source or the nmea plugin.
 * Results are turned into short strings by the describe overloads, so one comparison covers the
 * success flag, the text, the failure kind and the error message together.
 */
#include "core/json/json.h"
#include "core/platform/position_source.h"
#include "features/diary/services/location_service.h"
#include "support/fake_position_source.h"
#include "support/test_support.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace testing;
using namespace std::chrono_literals;

namespace {

// Both places have four decimals, so their formatted coordinates show no rounding. The latitudes
// differ, which lets a test tell from the recorded query which of the two was geocoded.
const GeoPosition shanghai{31.2304, 121.4737};
const GeoPosition beijing{39.9042, 116.4074};

// In English the address parts and the first three pieces of display_name give the same text, so
// foundText alone does not tell which one was used. In Chinese they differ: the address gives
// "Shanghai Municipality Shanghai Huangpu", while the display name would begin with the road.
const QByteArray shanghaiAnswer = R"({"place_id": 1, "address": {"road": "Nanjing Road", "suburb": "Huangpu",
    "city": "Shanghai", "state": "Shanghai Municipality", "country": "China"},
    "display_name": "Nanjing Road, Huangpu, Shanghai, 200000, China"})";
/// What a lookup gives for shanghaiAnswer in English.
const QString foundText = QStringLiteral("text:Nanjing Road, Huangpu, Shanghai");

/// A Nominatim instance on the loopback interface. It answers every reverse request with the
/// configured status and body, or holds the request open, or sends a body that never ends.
class FakeNominatim final {
public:
    // answer sends body with the set status; hold keeps the request open without a byte; trickle
    // promises a long body and feeds it slowly; unannounced sends body without a length and
    // closes; redirect points to another URL on this server.
    enum class Mode { answer, hold, trickle, unannounced, redirect };

    // What the tests check about a received request, copied while it is being handled, since the
    // request object belongs to the server and is not kept.
    struct Request {
        QString path;
        QString query;
        QByteArray userAgent;
        // The client's end of the TCP connection. Two requests with the same value came over the
        // same connection, which shows that it was reused.
        quint16 clientPort = 0;
    };

    // Sets up the route before listening, so a request cannot arrive ahead of its handler. Both
    // lambdas capture this, so the object has to stay where it was built.
    FakeNominatim()
    {
        m_server.route(QStringLiteral("/reverse"),
                       [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                           handle(request, std::move(responder));
                       });
        // Port 0 lets the system pick a free port, so that tests running side by side do not
        // collide. The return value is the port chosen, or 0 if listening failed, which is what
        // isListening looks at.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        m_trickle.setInterval(50);
        // The timer is a member, so the connection ends with this object and the captured this
        // cannot outlive it.
        QObject::connect(&m_trickle, &QTimer::timeout, [this] {
            // An entry turns null when its socket is deleted, as happens once the client has given
            // up. Such entries stay in the list and are skipped.
            for (const QPointer<QTcpSocket>& socket : m_trickling) {
                if (socket) {
                    socket->write(" ");
                }
            }
        });
    }

    bool isListening() const { return m_port != 0; }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

    // These four are read when a request arrives, so set them before starting the lookup. Not
    // every mode uses them all: status counts in answer mode alone, contentType in answer and
    // redirect, and body in answer, redirect and unannounced. The other modes send fixed headers
    // or nothing.
    Mode mode = Mode::answer;
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    QByteArray contentType = "application/json";
    QByteArray body = shanghaiAnswer;
    // In order of arrival, and recorded in every mode, also when no answer is ever sent. Its size
    // therefore shows whether a lookup reached the network at all, and whether it tried twice.
    QList<Request> requests;

private:
    // Records the request first and then acts on the mode. The responder comes as an rvalue
    // reference and is gone after the call unless it is moved away, so the modes that leave the
    // exchange open move it into m_held.
    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
    {
        // The query is taken in its encoded form, so tests compare what was sent and not a decoded
        // reading of it. The path leaves the query out.
        requests.append({request.url().path(), request.url().query(QUrl::FullyEncoded), request.value("User-Agent"),
                         responder.socket()->peerPort()});
        switch (mode) {
        case Mode::answer:
            responder.write(body, {{QByteArrayLiteral("Content-Type"), contentType}}, status);
            return;
        case Mode::redirect:
            // Elsewhere on the same server, which would give a whole answer; the body says so too.
            responder.write(body,
                            {{QByteArrayLiteral("Content-Type"), contentType},
                             {QByteArrayLiteral("Location"), url().toEncoded() + "/reverse?moved=1"}},
                            QHttpServerResponder::StatusCode::Found);
            return;
        case Mode::hold:
            // Nothing is written, so the client sees an accepted connection and silence until its
            // own time limit or until this server is destroyed.
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        case Mode::trickle:
            // A body far longer than what is sent: a byte every 50 ms keeps the connection
            // lively, so only a limit on the whole exchange ends it.
            responder.socket()->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Content-Length: 100000\r\n\r\n{");
            // Has to come before the move below, after which the responder no longer gives access
            // to its socket.
            m_trickling.append(responder.socket());
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            m_trickle.start();
            return;
        case Mode::unannounced:
            // No length: the body ends when the connection closes.
            responder.socket()->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Connection: close\r\n\r\n" +
                                      body);
            // Closes after the pending data has been written, so a body of 2 MiB is not cut short
            // by the close. The close itself is what marks the end of the body.
            responder.socket()->disconnectFromHost();
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
    }

    // Members are destroyed in reverse order of declaration: the held responders go first, then
    // the timer, and the server last. Keep m_held below m_server so that no responder outlives the
    // server it came from.
    QHttpServer m_server;
    quint16 m_port = 0;
    QTimer m_trickle;
    // Sockets that get a byte at each tick. The server owns them, hence the guarded pointers.
    QList<QPointer<QTcpSocket>> m_trickling;
    // Responders of exchanges that are still open. Nothing is taken out before the server object
    // ends.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};

/// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close, because a closed server reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Changes the address and the geocoding limit alone; the position limit keeps its default. Tests
// that wait for a geocoding time-out pass a short limit such as 400ms.
LocationServiceOptions optionsFor(const QUrl& url, std::chrono::milliseconds geocodingLimit = 10s)
{
    LocationServiceOptions options;
    options.nominatimUrl = url;
    options.geocodingTimeLimit = geocodingLimit;
    return options;
}

// Language and territory are fixed here, so the expected texts do not depend on the locale of the
// machine that runs the tests.
QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

// Names match the enumerators, so a failed comparison reads clearly. There is no default label,
// which lets a compiler warn when an enumerator is added without a name here; such a value would
// end in the empty string below.
QString failureName(LocationLookupFailure failure)
{
    switch (failure) {
    case LocationLookupFailure::serviceDisabled:
        return QStringLiteral("serviceDisabled");
    case LocationLookupFailure::permissionDenied:
        return QStringLiteral("permissionDenied");
    case LocationLookupFailure::permissionDeniedForever:
        return QStringLiteral("permissionDeniedForever");
    case LocationLookupFailure::positionUnavailable:
        return QStringLiteral("positionUnavailable");
    }
    return {};
}

/// "text:<place>" on success, "<failure>" or "<failure> / <error message>" otherwise.
QString describe(const LocationLookupResult& result)
{
    // Checks the rules of a result before reading it: success comes with a text and without a
    // failure, a failure comes without a text, and an error goes with positionUnavailable alone. A
    // success that also carries a failure gives "inconsistent result", which matches no expected
    // string. The two optionals dereferenced below are known to be set because of this check.
    if (result.isSuccess != result.locationText.has_value() || result.isSuccess == result.failure.has_value() ||
        (result.error && result.failure != LocationLookupFailure::positionUnavailable)) {
        return QStringLiteral("inconsistent result");
    }
    if (result.isSuccess) {
        return QStringLiteral("text:") + *result.locationText;
    }
    QString text = failureName(*result.failure);
    if (result.error) {
        text += QStringLiteral(" / ") + result.error->message();
    }
    return text;
}

// For reverseGeocode, which has no failure kinds. The prefix keeps an empty text, shown as
// "text:", apart from a missing one, shown as "nothing".
QString describe(const std::optional<QString>& text)
{
    return text ? QStringLiteral("text:") + *text : QStringLiteral("nothing");
}

// Frames a sentence body for the nmea plugin. The checksum is the exclusive or of the characters
// between '$' and '*', written as two upper-case hex digits. For the body "AB" that is 0x41 ^ 0x42
// = 0x03, so the result is "$AB*03" and a line end; without the padding it would be a single
// digit.
QByteArray nmeaSentence(const QByteArray& body)
{
    quint8 checksum = 0;
    for (const char c : body) {
        checksum ^= quint8(c);
    }
    return '$' + body + '*' + QByteArray::number(checksum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

/// A platform source whose answers the test sets: the methods it offers, whether it refuses
/// the availability query, and what a position request ends with.
class ScriptedGeoSource final : public QGeoPositionInfoSource {
public:
    // The parent handed in by the factory's caller owns the source; tests keep at most a plain
    // pointer to it.
    explicit ScriptedGeoSource(QObject* parent)
        : QGeoPositionInfoSource(parent)
    {
    }

    // Reported when the query is not refused. NoPositioningMethods plays a platform whose location
    // service is switched off.
    PositioningMethods methods = AllPositioningMethods;
    bool refusesAvailabilityQuery = false;
    /// What a request reports; without an error the request is never answered.
    std::optional<Error> requestError;
    // Takes precedence over requestError when both are set. With neither set, a request stays
    // unanswered.
    std::optional<QGeoCoordinate> requestPosition;

    // A default-built position is invalid, which stands for a platform without a remembered
    // position.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override
    {
        if (refusesAvailabilityQuery) {
            // As geoclue2 does when its manager cannot be asked.
            auto* self = const_cast<ScriptedGeoSource*>(this);
            // Set before the signal, so a slot that calls error() already sees AccessError. The
            // cast is needed because the base class declares this query const, while a refusal has
            // to change state and emit. It is well defined because the tests create these objects
            // as non-const.
            self->m_error = AccessError;
            Q_EMIT self->errorOccurred(AccessError);
            return NoPositioningMethods;
        }
        return methods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // Answers inside the call itself, so receivers have to be connected beforehand. The time-out
    // argument is ignored: if nothing is scripted, the caller's own limit must end the wait.
    void requestUpdate(int) override
    {
        // Clears what an earlier refusal left behind, so error() speaks of this request and not of
        // the previous one.
        m_error = NoError;
        if (requestPosition) {
            Q_EMIT positionUpdated(QGeoPositionInfo(*requestPosition, QDateTime::currentDateTimeUtc()));
        } else if (requestError) {
            m_error = *requestError;
            Q_EMIT errorOccurred(m_error);
        }
    }

private:
    Error m_error = NoError;
};

} // namespace

// The data tables carry these types through QVariant, which needs them known as meta types. The
// macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(GeoPosition)
Q_DECLARE_METATYPE(std::optional<GeoPosition>)
Q_DECLARE_METATYPE(LocationPermission)

class TestLocationService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all other tests, and so before anything asks for the plugin list.
    void initTestCase()
    {
        // Qt Positioning hides the plugins that declare themselves untestable (nmea among them)
        // while it sees this variable, which Qt Test sets. The nmea plugin only replays the log
        // file given to it, so it is safe here; the plugin list is read once, at first use.
        qunsetenv("QT_QTESTLIB_RUNNING");
        // If the plugin is missing, the run stops here with a clear cause, because Qt Test runs no
        // test function after a failed initTestCase.
        QVERIFY(QGeoPositionInfoSource::availableSources().contains(QStringLiteral("nmea")));
    }

    // ---- Texts ---------------------------------------------------------------------------------

    void formatAddress_data()
    {
        // The rows pin down these rules: each part takes its first usable key, repeated texts are
        // dropped, and at most three parts remain. English goes from small to large and joins with
        // a comma; Chinese goes from large to small, leaves out the road and joins with a space.
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");

        // More parts than fit. English stops after road, district and city, so the state and the
        // country do not show.
        const QByteArray full = R"({"road": "南京东路", "suburb": "黄浦区", "city": "上海市", "state": "上海",
                                    "country": "中国"})";
        QTest::newRow("english order: road, district, city") << full << "en_US"
                                                             << "南京东路, 黄浦区, 上海市";
        QTest::newRow("chinese order: region, city, district") << full << "zh_CN"
                                                               << "上海 上海市 黄浦区";
        QTest::newRow("traditional chinese is chinese") << full << "zh_TW"
                                                        << "上海 上海市 黄浦区";
        // The county stands in for both the district and the city. The second "Kreis Lippe" is
        // dropped as a repeat, which leaves room for the country.
        QTest::newRow("county fills city and district once")
            << QByteArray(R"({"county": "Kreis Lippe", "country": "Germany"})") << "en_GB"
            << "Kreis Lippe, Germany";
        QTest::newRow("county alone") << QByteArray(R"({"county": "Kreis Lippe"})") << "zh"
                                      << "Kreis Lippe";
        // The hamlet fills the place of the road, the borough that of the district and the village
        // that of the city. With three parts found, the province is left over.
        QTest::newRow("later keys fill in")
            << QByteArray(R"({"hamlet": "Ham", "borough": "Bor", "village": "Vil", "province": "Prov"})") << "en"
            << "Ham, Bor, Vil";
        // The order of the keys in the JSON does not matter. The neighbourhood is preferred to the
        // quarter and the city to the town; if neighbourhood and quarter were separate parts, "Q"
        // would show as well.
        QTest::newRow("key order within a part")
            << QByteArray(R"({"town": "Town", "city": "City", "quarter": "Q", "neighbourhood": "N"})") << "en"
            << "N, City";
        // Four keys hold something unusable: blank text, a number, null and an array. None of them
        // blocks the village, which comes after city and town in its part.
        QTest::newRow("blank and non-text values are skipped, values trimmed")
            << QByteArray(R"({"city": "  ", "town": 5, "village": " Vil ", "road": null, "hamlet": ["x"]})") << "en"
            << "Vil";
        QTest::newRow("country fills up to three")
            << QByteArray(R"({"city": "Lyon", "state": "Rhône", "country": "France"})") << "en"
            << "Lyon, Rhône, France";
        // The district comes first, the equal city is dropped, and the state stays because it
        // differs in case.
        QTest::newRow("only exact repeats are dropped")
            << QByteArray(R"({"city": "Paris", "state": "paris", "district": "Paris"})") << "en"
            << "Paris, paris";
        QTest::newRow("no usable part") << QByteArray(R"({"postcode": "200000"})") << "en"
                                        << "";
        QTest::newRow("empty") << QByteArray("{}") << "zh"
                               << "";
    }

    void formatAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const std::optional<Json> parsed = json::parse(QByteArrayView(address));
        // Ends the test if the row's JSON is malformed; the dereference below needs a parsed
        // value.
        QVERIFY(parsed);
        QCOMPARE(LocationService::formatAddress(*parsed, QLocale(locale)), expected);
    }

    void shortenDisplayName_data()
    {
        // The name is split at commas, the pieces are trimmed, empty ones are dropped and the
        // first three are kept in their order. Unlike address parts they are not reordered for
        // Chinese; the separator alone changes.
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("five pieces, english") << "Nanjing Road, Huangpu, Shanghai, 200000, China"
                                              << "en"
                                              << "Nanjing Road, Huangpu, Shanghai";
        QTest::newRow("five pieces, chinese") << "南京东路, 黄浦区, 上海市, 200000, 中国"
                                              << "zh"
                                              << "南京东路 黄浦区 上海市";
        // The split gives "a", "", "b", "", "c", "d" after trimming. Counting before dropping the
        // blanks would keep just "a" and "b".
        QTest::newRow("blank pieces dropped before counting") << " a, ,b ,, c,d"
                                                              << "en"
                                                              << "a, b, c";
        QTest::newRow("fewer than three") << "Somewhere"
                                          << "en"
                                          << "Somewhere";
        QTest::newRow("commas only") << ", ,,"
                                     << "en"
                                     << "";
    }

    void shortenDisplayName()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(LocationService::shortenDisplayName(displayName, QLocale(locale)), expected);
    }

    void formatCoordinates_data()
    {
        // Four decimals in each case, with trailing zeros kept and a point as the decimal sign.
        // The locale chooses the leading word.
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << 31.2304 << 121.4737 << "en"
                                 << "Coordinates 31.2304, 121.4737";
        QTest::newRow("chinese") << 31.2304 << 121.4737 << "zh_CN"
                                 << "坐标 31.2304, 121.4737";
        // The latitude goes up, as its fifth decimal and the rest are 0.00005678, while the
        // longitude goes down from 0.00004999.
        QTest::newRow("rounded to four decimals") << 31.23045678 << 121.47374999 << "en"
                                                  << "Coordinates 31.2305, 121.4737";
        QTest::newRow("whole and negative") << -34.0 << -58.38159 << "en"
                                            << "Coordinates -34.0000, -58.3816";
    }

    void formatCoordinates()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(LocationService::formatCoordinates({latitude, longitude}, QLocale(locale)), expected);
    }

    void coordinateQueryText_data()
    {
        // The text for a query differs from the one shown to users: it keeps full precision, has
        // at least one decimal and has no exponent, whatever the size of the number.
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole number keeps one decimal") << 31.0 << "31.0";
        QTest::newRow("negative whole") << -180.0 << "-180.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("plain") << 121.4737 << "121.4737";
        // The sum is not exactly 0.3 in binary floating point, so all seventeen digits are needed
        // to get the same double back.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("tiny, no exponent") << 1e-7 << "0.0000001";
    }

    void coordinateQueryText()
    {
        QFETCH(double, degrees);
        QFETCH(QString, expected);
        const QString text = LocationService::coordinateQueryText(degrees);
        QCOMPARE(text, expected);
        // Reading the text back has to give the identical double, so no precision is lost on the
        // way to the server.
        QCOMPARE(text.toDouble(), degrees);
    }

    void languageFollowsTheLocale_data()
    {
        // One decision drives three things: the Accept-Language value, the separator and the word
        // order. Script and territory make no difference, so zh_TW also asks for zh-CN. Every
        // other language, Japanese and the C locale included, is treated as English.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh") << QLocale(QStringLiteral("zh")) << true;
        QTest::newRow("zh_TW") << QLocale(QStringLiteral("zh_TW")) << true;
        QTest::newRow("zh_Hans_CN") << QLocale(QStringLiteral("zh_Hans_CN")) << true;
        QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << false;
        QTest::newRow("ja") << QLocale(QStringLiteral("ja")) << false;
        QTest::newRow("C") << QLocale::c() << false;
    }

    void languageFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, chinese);
        QCOMPARE(LocationService::isChinese(locale), chinese);
        QCOMPARE(LocationService::acceptLanguage(locale), chinese ? QStringLiteral("zh-CN") : QStringLiteral("en-US"));
        QCOMPARE(LocationService::shortenDisplayName(QStringLiteral("a,b"), locale),
                 chinese ? QStringLiteral("a b") : QStringLiteral("a, b"));
    }

    // ---- Reverse geocoding over loopback -------------------------------------------------------

    void requestCarriesTheQueryAndUserAgent_data()
    {
        // Whole strings are compared, so the order of the query items is part of what is tested.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<GeoPosition>("position");
        QTest::addColumn<QString>("query");
        QTest::newRow("english") << english() << shanghai
                                 << "format=jsonv2&lat=31.2304&lon=121.4737&zoom=18&addressdetails=1"
                                    "&accept-language=en-US";
        QTest::newRow("chinese, whole degrees") << chinese() << GeoPosition{31.0, -121.0}
                                                << "format=jsonv2&lat=31.0&lon=-121.0&zoom=18&addressdetails=1"
                                                   "&accept-language=zh-CN";
    }

    void requestCarriesTheQueryAndUserAgent()
    {
        QFETCH(QLocale, locale);
        QFETCH(GeoPosition, position);
        QFETCH(QString, query);
        FakeNominatim server;
        // Without a port every later check would fail for the wrong reason, so a failed listen is
        // reported first.
        QVERIFY(server.isListening());
        LocationService service(std::make_shared<FakePositionSource>(), optionsFor(server.url()));
        QCOMPARE(describe(await(service.reverseGeocode(position, locale))),
                 LocationService::isChinese(locale) ? QStringLiteral("text:Shanghai Municipality Shanghai Huangpu")
                                                    : foundText);
        // Checked before the list is indexed; a failed QCOMPARE leaves the function, so the lines
        // below can rely on one entry.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].path, QStringLiteral("/reverse"));
        QCOMPARE(server.requests[0].query, query);
        QCOMPARE(server.requests[0].userAgent, QByteArray("quenlow/0.1 (location lookup)"));
    }

    void endpointPathIsKept()
    {
        FakeNominatim server;
        QUrl url = server.url();
        // The trailing slash is deliberate in the expectation: the result has one slash before
        // "reverse", not two, and the instance's own path prefix is kept.
        url.setPath(QStringLiteral("/nominatim/"));
        LocationService service(std::make_shared<FakePositionSource>(), optionsFor(url));
        QCOMPARE(service.reverseGeocodeUrl(shanghai, english()).path(), QStringLiteral("/nominatim/reverse"));
        // With default options the address is that of the public Nominatim server. Here the
        // service is asked for the URL and no lookup is started.
        QCOMPARE(LocationService(std::make_shared<FakePositionSource>())
                     .reverseGeocodeUrl(shanghai, english())
                     .toString(QUrl::RemoveQuery),
                 QStringLiteral("https://nominatim.openstreetmap.org/reverse"));
    }

    void answers_data()
    {
        // A row expecting "nothing" stands for an empty optional, not for an error: reverseGeocode
        // does not distinguish its failures.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray json = "application/json";
        const int ok = 200;

        QTest::newRow("address parts") << ok << json << shanghaiAnswer << foundText;
        // A postcode is no usable part, so the display name is used. Its pieces are A, B, an empty
        // one, C, D and E; the empty one is dropped and the first three remain.
        QTest::newRow("unusable address, display name")
            << ok << json << QByteArray(R"({"address": {"postcode": "1"}, "display_name": " A , B,, C , D, E "})")
            << "text:A, B, C";
        QTest::newRow("address not an object")
            << ok << json << QByteArray(R"({"address": "x", "display_name": "A, B"})") << "text:A, B";
        QTest::newRow("display name not text") << ok << json << QByteArray(R"({"display_name": 7})") << "nothing";
        QTest::newRow("blank display name") << ok << json << QByteArray(R"({"display_name": "   "})") << "nothing";
        QTest::newRow("display name of commas") << ok << json << QByteArray(R"({"display_name": " , ,"})") << "nothing";
        QTest::newRow("error object") << ok << json << QByteArray(R"({"error": "Unable to geocode"})") << "nothing";
        QTest::newRow("array") << ok << json << QByteArray(R"([{"display_name": "A"}])") << "nothing";
        QTest::newRow("string") << ok << json << QByteArray(R"("A, B")") << "nothing";
        QTest::newRow("invalid json") << ok << json << QByteArray("{\"display_name\": \"A") << "nothing";
        QTest::newRow("empty body") << ok << json << QByteArray() << "nothing";
        // The body is UTF-8 while the header claims Latin-1. Following the header would turn each
        // Chinese character into several wrong ones.
        QTest::newRow("utf-8 whatever the header says")
            << ok << QByteArray("application/json; charset=iso-8859-1")
            << QByteArray(R"({"address": {"city": "上海市", "road": "南京东路"}})") << "text:南京东路, 上海市";
        // These rows send a body that would give a text, so the status alone is the cause of
        // "nothing".
        QTest::newRow("status 429") << 429 << json << shanghaiAnswer << "nothing";
        QTest::newRow("status 400") << 400 << json << shanghaiAnswer << "nothing";
        QTest::newRow("status 404") << 404 << json << shanghaiAnswer << "nothing";
        QTest::newRow("status 500") << 500 << json << shanghaiAnswer << "nothing";
        QTest::newRow("status 203 still counts") << 203 << json << shanghaiAnswer << foundText;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeNominatim server;
        server.status = QHttpServerResponder::StatusCode(status);
        server.contentType = contentType;
        server.body = body;
        LocationService service(std::make_shared<FakePositionSource>(), optionsFor(server.url()));
        QCOMPARE(describe(await(service.reverseGeocode(shanghai, english()))), expected);
        // One request in each row, the failing ones included: a bad answer is not tried again.
        QCOMPARE(server.requests.size(), 1);
    }

    void answersAreBoundedInSize_data()
    {
        // The cap lies somewhere between 200 KiB (204800 bytes) and 2 MiB (2097152 bytes). Both
        // sizes are sent with and without a Content-Length, since without one the client can tell
        // the size only by counting what arrives.
        QTest::addColumn<int>("mode");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("expected");
        const int announced = int(FakeNominatim::Mode::answer);
        const int unannounced = int(FakeNominatim::Mode::unannounced);
        QTest::newRow("200 KiB with a length") << announced << qsizetype(200 * 1024) << foundText;
        QTest::newRow("200 KiB without a length") << unannounced << qsizetype(200 * 1024) << foundText;
        QTest::newRow("2 MiB with a length") << announced << qsizetype(2 * 1024 * 1024) << "nothing";
        QTest::newRow("2 MiB without a length") << unannounced << qsizetype(2 * 1024 * 1024) << "nothing";
    }

    void answersAreBoundedInSize()
    {
        QFETCH(int, mode);
        QFETCH(qsizetype, size);
        QFETCH(QString, expected);
        FakeNominatim server;
        server.mode = FakeNominatim::Mode(mode);
        // Spaces after the closing brace are legal JSON, so the padded body still parses and its
        // size alone decides the outcome. The size in a row has to be at least that of
        // shanghaiAnswer, or the fill count would be negative.
        server.body = shanghaiAnswer + QByteArray(size - shanghaiAnswer.size(), ' ');
        LocationService service(std::make_shared<FakePositionSource>(), optionsFor(server.url()));
        QCOMPARE(describe(await(service.reverseGeocode(shanghai, english()))), expected);
    }

    void unansweredRequestEndsAtTheLimit_data()
    {
        // In the first row nothing arrives, in the second data keeps coming. A limit on idle time
        // would end the first but not the second: at one byte per 50 ms the promised 100000 bytes
        // would take well over an hour.
        QTest::addColumn<int>("mode");
        QTest::newRow("no answer at all") << int(FakeNominatim::Mode::hold);
        QTest::newRow("body that never ends") << int(FakeNominatim::Mode::trickle);
    }

    void unansweredRequestEndsAtTheLimit()
    {
        QFETCH(int, mode);
        FakeNominatim server;
        server.mode = FakeNominatim::Mode(mode);
        LocationService service(std::make_shared<FakePositionSource>(), optionsFor(server.url(), 400ms));
        // The wait gives up well before the server would ever finish.
        QCOMPARE(describe(await(service.reverseGeocode(shanghai, english()), 8000)), QStringLiteral("nothing"));
        QCOMPARE(server.requests.size(), 1);
    }

    void refusedConnectionGivesNothing()
    {
        QUrl url(QStringLiteral("http://127.0.0.1"));
        // Nothing listens there, so the connection fails before any HTTP is exchanged.
        url.setPort(closedPort());
        LocationService service(std::make_shared<FakePositionSource>(), optionsFor(url));
        QCOMPARE(describe(await(service.reverseGeocode(shanghai, english()))), QStringLiteral("nothing"));
    }

    void oneClientServesEveryLookup()
    {
        FakeNominatim server;
        auto positions = std::make_shared<FakePositionSource>();
        positions->current = shanghai;
        LocationService service(positions, optionsFor(server.url()));
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), foundText);
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), foundText);
        // One request per lookup, and the second one rides the first one's connection: the
        // same client (with its connection cache) served both.
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests[1].clientPort, server.requests[0].clientPort);
    }

    void closeAbortsAndLaterLookupsUseCoordinates()
    {
        FakeNominatim server;
        server.mode = FakeNominatim::Mode::hold;
        auto positions = std::make_shared<FakePositionSource>();
        positions->current = shanghai;
        LocationService service(positions, optionsFor(server.url()));
        QFuture<LocationLookupResult> running = service.lookupCurrentLocation(english());
        // Lets events run until the server has the request. Closing earlier would test a lookup
        // that had not yet reached the network.
        QTRY_COMPARE(server.requests.size(), 1);
        service.close();
        QVERIFY(service.isClosed());
        // The geocoding limit is still the default 10 s, so an answer within 2 s comes from close
        // and not from a time-out. The position was already known, hence coordinates instead of a
        // failure.
        QCOMPARE(describe(await(running, 2000)), QStringLiteral("text:Coordinates 31.2304, 121.4737"));
        QCOMPARE(describe(await(service.lookupCurrentLocation(chinese()))),
                 QStringLiteral("text:坐标 31.2304, 121.4737"));
        // Still one: the lookup after close went straight to coordinates and sent nothing.
        QCOMPARE(server.requests.size(), 1);
    }

    void providerClosesTheClientWhenDisposed()
    {
        TestEnvironment env;
        auto positions = std::make_shared<FakePositionSource>();
        // The override has to be in place before the service is read, so that the service is built
        // with the fake source.
        env.container().overrideWithValue<PositionSource>(positionSourceProvider, positions);
        const std::shared_ptr<LocationService> service = env.container().read(locationServiceProvider);
        QVERIFY(!service->isClosed());
        // These compare the defaults. No lookup is started, so the public server is not contacted.
        QCOMPARE(service->options().nominatimUrl, QUrl(QStringLiteral("https://nominatim.openstreetmap.org")));
        QCOMPARE(service->options().positionTimeLimit, 15000ms);
        QCOMPARE(service->options().geocodingTimeLimit, 10000ms);
        // Disposes of the provider's value. The test's own shared pointer keeps the old service
        // alive, so its closed state can still be read.
        env.container().reset(locationServiceProvider);
        QVERIFY(service->isClosed());
        // The old service is still held, so a new one cannot have been given the same address and
        // unequal pointers do mean a new object.
        QVERIFY(env.container().read(locationServiceProvider) != service);
    }

    // ---- Lookup with a fake location service ----------------------------------------------------

    void permissionAndServiceState_data()
    {
        // permission is what a check reports, answer is what a request for permission would give,
        // and permissionRequests is how often the user is asked. Where no request is expected,
        // answer holds a value that would lead elsewhere: "granted" has denied, and "denied
        // forever" has granted.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<LocationPermission>("permission");
        QTest::addColumn<LocationPermission>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("permissionRequests");

        using P = LocationPermission;
        QTest::newRow("service off") << false << P::granted << P::granted << "serviceDisabled" << 0;
        QTest::newRow("granted") << true << P::granted << P::denied << foundText << 0;
        QTest::newRow("denied, granted on request") << true << P::denied << P::granted << foundText << 1;
        QTest::newRow("denied, denied again") << true << P::denied << P::denied << "permissionDenied" << 1;
        QTest::newRow("denied, then forever")
            << true << P::denied << P::deniedForever << "permissionDeniedForever" << 1;
        QTest::newRow("denied forever, not asked")
            << true << P::deniedForever << P::granted << "permissionDeniedForever" << 0;
    }

    void permissionAndServiceState()
    {
        QFETCH(bool, enabled);
        QFETCH(LocationPermission, permission);
        QFETCH(LocationPermission, answer);
        QFETCH(QString, expected);
        QFETCH(int, permissionRequests);
        FakeNominatim server;
        auto positions = std::make_shared<FakePositionSource>();
        positions->enabled = enabled;
        positions->permission = permission;
        positions->answerToRequest = answer;
        positions->current = shanghai;
        LocationService service(positions, optionsFor(server.url()));

        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), expected);
        // Zero checks when the service is off shows the order: the service state comes first and
        // ends the lookup before permissions are touched.
        QCOMPARE(positions->permissionChecks, enabled ? 1 : 0);
        QCOMPARE(positions->permissionRequests, permissionRequests);
        const bool located = expected.startsWith(QStringLiteral("text:"));
        // Neither the position nor the server is asked for when the lookup stops at the service
        // state or the permission.
        QCOMPARE(positions->currentPositionRequests, located ? 1 : 0);
        QCOMPARE(server.requests.size(), located ? 1 : 0);
    }

    void positionFallbacks_data()
    {
        // An empty error string means that no error is set. The server gives the same text for any
        // position, so geocodedLatitude shows which one was used: 31.2304 for the current
        // position, 39.9042 for the last known one. Empty means that nothing was geocoded.
        QTest::addColumn<std::optional<GeoPosition>>("current");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<std::optional<GeoPosition>>("lastKnown");
        QTest::addColumn<QString>("lastKnownError");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("geocodedLatitude");

        const std::optional<GeoPosition> none;
        QTest::newRow("current position")
            << std::optional(shanghai) << "" << std::optional(beijing) << "" << foundText << "31.2304";
        QTest::newRow("time-out, last known used silently")
            << none << "" << std::optional(beijing) << "" << foundText << "39.9042";
        QTest::newRow("time-out, nothing known") << none << "" << none << ""
                                                 << "positionUnavailable"
                                                 << "";
        QTest::newRow("failure, last known used")
            << none << "GPS is off" << std::optional(beijing) << "" << foundText << "39.9042";
        QTest::newRow("failure, nothing known") << none << "GPS is off" << none << ""
                                                << "positionUnavailable / GPS is off"
                                                << "";
        // When both sources fail, the first error is the one reported, so "no cache" does not
        // show.
        QTest::newRow("failure, last known fails too") << none << "GPS is off" << none << "no cache"
                                                       << "positionUnavailable / GPS is off"
                                                       << "";
        // A time-out brings no message of its own, so here the error from the last known position
        // is reported.
        QTest::newRow("time-out, last known fails") << none << "" << none << "no cache"
                                                    << "positionUnavailable / no cache"
                                                    << "";
    }

    void positionFallbacks()
    {
        QFETCH(std::optional<GeoPosition>, current);
        QFETCH(QString, currentError);
        QFETCH(std::optional<GeoPosition>, lastKnown);
        QFETCH(QString, lastKnownError);
        QFETCH(QString, expected);
        QFETCH(QString, geocodedLatitude);
        FakeNominatim server;
        auto positions = std::make_shared<FakePositionSource>();
        positions->current = current;
        if (!currentError.isEmpty()) {
            positions->currentError = AppException(currentError);
        }
        positions->lastKnown = lastKnown;
        if (!lastKnownError.isEmpty()) {
            positions->lastKnownError = AppException(lastKnownError);
        }
        LocationService service(positions, optionsFor(server.url()));

        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), expected);
        // The last known position is asked for once, and just when there is no current one.
        QCOMPARE(positions->lastKnownRequests, current ? 0 : 1);
        if (geocodedLatitude.isEmpty()) {
            QCOMPARE(server.requests.size(), 0);
        } else {
            QCOMPARE(server.requests.size(), 1);
            // The '&' makes the whole value match. Without it "lat=31.2304" would also be found in
            // "lat=31.23045".
            QVERIFY2(server.requests[0].query.contains(QString(QStringLiteral("lat=") + geocodedLatitude + u'&')),
                     qPrintable(server.requests[0].query));
        }
    }

    void currentPositionIsAskedWithMediumAccuracyForFifteenSeconds()
    {
        FakeNominatim server;
        auto positions = std::make_shared<FakePositionSource>();
        positions->current = shanghai;
        // The position limit is left at its default here, so the 15 s seen by the source below
        // shows that the default is passed on.
        LocationServiceOptions options;
        options.nominatimUrl = server.url();
        LocationService service(positions, options);
        await(service.lookupCurrentLocation(english()));
        QCOMPARE(positions->requestedAccuracy, std::optional(PositionAccuracy::medium));
        QCOMPARE(positions->requestedTimeLimit, 15000ms);
    }

    void geocodingFailuresGiveCoordinates_data()
    {
        // Each row has a position but no usable geocoding answer. The lookup then still succeeds,
        // with the coordinates in the language of the locale as its text.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QString englishText = QStringLiteral("text:Coordinates 31.2304, 121.4737");
        QTest::newRow("status 429") << "429" << english() << englishText;
        QTest::newRow("status 429, chinese") << "429" << chinese() << QStringLiteral("text:坐标 31.2304, 121.4737");
        QTest::newRow("time-out") << "hold" << english() << englishText;
        QTest::newRow("refused connection") << "refused" << english() << englishText;
        QTest::newRow("invalid json") << "invalid" << english() << englishText;
        QTest::newRow("nothing usable") << "empty object" << english() << englishText;
        QTest::newRow("a redirect is not followed") << "redirect" << english() << englishText;
    }

    void geocodingFailuresGiveCoordinates()
    {
        QFETCH(QString, failure);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        FakeNominatim server;
        QUrl url = server.url();
        if (failure == QStringLiteral("429")) {
            server.status = QHttpServerResponder::StatusCode::TooManyRequests;
        } else if (failure == QStringLiteral("hold")) {
            server.mode = FakeNominatim::Mode::hold;
        } else if (failure == QStringLiteral("refused")) {
            url.setPort(closedPort());
        } else if (failure == QStringLiteral("redirect")) {
            server.mode = FakeNominatim::Mode::redirect;
        } else if (failure == QStringLiteral("invalid")) {
            server.body = "<html>";
        } else {
            // Takes every name not matched above, "empty object" among them. A new kind of failure
            // needs its own branch, or it will quietly run this case.
            server.body = "{}";
        }
        auto positions = std::make_shared<FakePositionSource>();
        positions->current = shanghai;
        // The short limit matters for "hold"; with the default of 10 s that row would outlast the
        // 8 s wait.
        LocationService service(positions, optionsFor(url, 400ms));
        QCOMPARE(describe(await(service.lookupCurrentLocation(locale), 8000)), expected);
        if (failure == QStringLiteral("redirect")) {
            // Following the redirect would have added a second request. The text alone would not
            // show whether the target had been fetched and its answer thrown away.
            QCOMPARE(server.requests.size(), 1);
        }
    }

    void lookupNeverRaises()
    {
        // A location service whose calls throw instead of answering.
        class ThrowingSource final : public PositionSource {
        public:
            // Throws out of the call itself and not through the future, so a handler attached to
            // the future alone would miss it. The lookup asks this question first, so the other
            // members are not reached.
            QFuture<bool> isLocationServiceEnabled() override { throw AppException(QStringLiteral("no D-Bus")); }
            QFuture<LocationPermission> checkPermission() override { return {}; }
            QFuture<LocationPermission> requestPermission() override { return {}; }
            QFuture<GeoPosition> currentPosition(PositionAccuracy, std::chrono::milliseconds) override { return {}; }
            QFuture<std::optional<GeoPosition>> lastKnownPosition() override { return {}; }
        };
        LocationService service(std::make_shared<ThrowingSource>(),
                                optionsFor(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))),
                 QStringLiteral("positionUnavailable / no D-Bus"));
    }

    void lookupOutlivingItsServiceStillAnswers()
    {
        auto positions = std::make_shared<FakePositionSource>();
        // The fake keeps the position request pending until it is released, which leaves a gap in
        // which the service can be destroyed.
        positions->holdCurrentPosition = true;
        positions->current = shanghai;
        auto service =
            std::make_unique<LocationService>(positions, optionsFor(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        QFuture<LocationLookupResult> running = service->lookupCurrentLocation(english());
        // Checked without running any events in between: the lookup has got as far as asking for
        // the position by the time the call returns.
        QCOMPARE(positions->currentPositionRequests, 1);
        // The order is the point of the test: the service goes first and the position arrives
        // afterwards. The future has to finish with a result, neither hanging nor touching the
        // destroyed service. The test's own pointer keeps the position source alive.
        service.reset();
        positions->releaseCurrentPosition();
        QCOMPARE(describe(await(running, 2000)),
                 QStringLiteral("positionUnavailable / The location lookup was interrupted."));
    }

    // ---- The Qt location service -----------------------------------------------------------------

    void qtSourceReplaysNmea()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("fix.nmea"));
        // NMEA writes degrees and minutes together: 3113.8240 is 31 degrees and 13.8240 minutes,
        // and 13.8240 / 60 = 0.2304 gives 31.2304. In the same way 12128.4220 gives 121 + 28.4220
        // / 60 = 121.4737. So the log replays the position of shanghai.
        writeFile(log, nmeaSentence("GPRMC,093000.00,A,3113.8240,N,12128.4220,E,0.0,0.0,140326,,,A") +
                           nmeaSentence("GPGGA,093000.00,3113.8240,N,12128.4220,E,1,08,0.9,10.0,M,0.0,M,,") +
                           nmeaSentence("GPRMC,093001.00,A,3113.8240,N,12128.4220,E,0.0,0.0,140326,,,A"));
        // The path is captured by value, so the factory can be called at any later time without
        // depending on this scope.
        auto positions = std::make_shared<QtPositionSource>([log](QObject* parent) {
            return QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), {{QStringLiteral("nmea.source"), log}},
                                                        parent);
        });

        QCOMPARE(await(positions->isLocationServiceEnabled()), true);
        QCOMPARE(await(positions->checkPermission()), LocationPermission::granted);
        // Asked before the first fix, so nothing is known yet. The same call after currentPosition
        // has to give the fix.
        QVERIFY(!await(positions->lastKnownPosition()));
        const GeoPosition position = await(positions->currentPosition(PositionAccuracy::medium, 5s));
        // Minutes divided by 60 are not exact in binary, so the value is compared within a small
        // margin instead of for equality.
        QVERIFY2(qAbs(position.latitude - shanghai.latitude) < 1e-9, qPrintable(QString::number(position.latitude)));
        QVERIFY2(qAbs(position.longitude - shanghai.longitude) < 1e-9, qPrintable(QString::number(position.longitude)));
        const std::optional<GeoPosition> last = await(positions->lastKnownPosition());
        QVERIFY(last);
        QVERIFY(qAbs(last->latitude - shanghai.latitude) < 1e-9);

        // The whole lookup through the Qt source and a loopback Nominatim.
        FakeNominatim server;
        LocationService service(positions, optionsFor(server.url()));
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), foundText);
        QCOMPARE(server.requests.size(), 1);
        // No '&' after the number, since the division may leave further digits at the end of the
        // latitude.
        QVERIFY2(server.requests[0].query.contains(QStringLiteral("lat=31.2304")),
                 qPrintable(server.requests[0].query));
    }

    void qtSourceTimesOutWithoutAFix()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("void.nmea"));
        // The V in the status field marks the sentence as having no valid fix, and the coordinate
        // fields are empty. The source runs but has nothing to deliver.
        writeFile(log, nmeaSentence("GPRMC,093000.00,V,,,,,,,140326,,,N"));
        auto positions = std::make_shared<QtPositionSource>([log](QObject* parent) {
            return QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), {{QStringLiteral("nmea.source"), log}},
                                                        parent);
        });
        QFuture<GeoPosition> request = positions->currentPosition(PositionAccuracy::medium, 300ms);
        bool timedOut = false;
        try {
            // Rethrows the exception stored in the future. The 5 s wait is far above the 300 ms
            // limit, so the limit given to the source is what ends the request.
            await(request, 5000);
        } catch (const PositionTimeoutException&) {
            timedOut = true;
        }
        QVERIFY(timedOut);

        LocationServiceOptions options = optionsFor(QUrl(QStringLiteral("http://127.0.0.1:1")));
        // The default of 15 s would outlast the 5 s wait below. With a time-out and no last known
        // position the failure carries no message.
        options.positionTimeLimit = 300ms;
        LocationService service(positions, options);
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()), 5000)),
                 QStringLiteral("positionUnavailable"));
    }

    void qtSourceWithoutBackEnd()
    {
        int attempts = 0;
        // A factory that finds no back end returns null. The source then reports the service as
        // disabled, has no last known position and fails a position request with a message.
        auto positions = std::make_shared<QtPositionSource>([&attempts](QObject*) {
            ++attempts;
            return static_cast<QGeoPositionInfoSource*>(nullptr);
        });
        QCOMPARE(await(positions->isLocationServiceEnabled()), false);
        QVERIFY(!await(positions->lastKnownPosition()));
        QCOMPARE(awaitFailure(positions->currentPosition(PositionAccuracy::medium, 1s)),
                 QStringLiteral("No location source is available on this system."));
        QVERIFY(attempts >= 2); // asked again each time
        LocationService service(positions, optionsFor(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        // The lookup stops at the service state, so the message for a missing source does not
        // appear in its result.
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), QStringLiteral("serviceDisabled"));
    }

    void qtSourceAvailabilityMapping_data()
    {
        // Both rows have no positioning methods; whether the query was refused makes the
        // difference. A refusal must not pass for a service that is switched off, so it counts as
        // enabled and shows up as a permission problem.
        QTest::addColumn<bool>("methodsAvailable");
        QTest::addColumn<bool>("refusesQuery");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("lookup");
        QTest::newRow("switched off") << false << false << false << "serviceDisabled";
        QTest::newRow("query refused") << false << true << true << "permissionDenied";
    }

    void qtSourceAvailabilityMapping()
    {
        QFETCH(bool, methodsAvailable);
        QFETCH(bool, refusesQuery);
        QFETCH(bool, enabled);
        QFETCH(QString, lookup);
        // Captures by reference, which holds because the row's values live until the end of the
        // test function, longer than the source that calls the factory.
        auto positions = std::make_shared<QtPositionSource>([&](QObject* parent) {
            auto* source = new ScriptedGeoSource(parent);
            source->methods = methodsAvailable ? QGeoPositionInfoSource::AllPositioningMethods
                                               : QGeoPositionInfoSource::NoPositioningMethods;
            source->refusesAvailabilityQuery = refusesQuery;
            return source;
        });
        QCOMPARE(await(positions->isLocationServiceEnabled()), enabled);
        LocationService service(positions, optionsFor(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))), lookup);
    }

    void qtSourceRequestErrors_data()
    {
        // The column holds the Qt error as a number. AccessError is 0, so "no error" needs a
        // negative value; -1 leaves requestError unset and the request unanswered.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("access refused") << int(QGeoPositionInfoSource::AccessError)
                                        << "The system refused access to the location.";
        QTest::newRow("closed") << int(QGeoPositionInfoSource::ClosedError) << "The location service was switched off.";
        QTest::newRow("unknown") << int(QGeoPositionInfoSource::UnknownSourceError) << "The location service failed.";
        // A time-out reported by the platform and one from the caller's own limit have to look the
        // same to the caller.
        QTest::newRow("platform time-out") << int(QGeoPositionInfoSource::UpdateTimeoutError) << "time-out";
        QTest::newRow("never answered") << -1 << "time-out";
    }

    void qtSourceRequestErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, expected);
        // Set when the factory runs, which the first position request has brought about by the
        // time it is used below. The object belongs to its parent and is not deleted here.
        ScriptedGeoSource* created = nullptr;
        auto positions = std::make_shared<QtPositionSource>([&](QObject* parent) {
            created = new ScriptedGeoSource(parent);
            if (error >= 0) {
                created->requestError = QGeoPositionInfoSource::Error(error);
            }
            return created;
        });
        QString outcome;
        // Folds the three possible endings into one string. Handlers are tried in order, so the
        // specific time-out handler stands before the general one.
        try {
            await(positions->currentPosition(PositionAccuracy::medium, 200ms), 5000);
            outcome = QStringLiteral("position");
        } catch (const PositionTimeoutException&) {
            outcome = QStringLiteral("time-out");
        } catch (const AppException& failure) {
            outcome = failure.message();
        }
        QCOMPARE(outcome, expected);

        // A refusal is remembered as a denied permission until the platform is asked again.
        const bool refused = error == int(QGeoPositionInfoSource::AccessError);
        QCOMPARE(await(positions->checkPermission()),
                 refused ? LocationPermission::denied : LocationPermission::granted);
        // Asks the platform again. The scripted source does not refuse the availability query, so
        // the remembered refusal is cleared and the check after it gives granted as well.
        QCOMPARE(await(positions->requestPermission()), LocationPermission::granted);
        QCOMPARE(await(positions->checkPermission()), LocationPermission::granted);

        // And after a delivered position nothing is refused any more.
        created->requestError.reset();
        created->requestPosition = QGeoCoordinate(shanghai.latitude, shanghai.longitude);
        // Equality is exact here because the coordinates pass through as doubles, with no text or
        // division in between.
        QCOMPARE(await(positions->currentPosition(PositionAccuracy::medium, 1s)), shanghai);
    }

    void qtSourceRefusalEndsTheLookupWithTheReason()
    {
        auto positions = std::make_shared<QtPositionSource>([](QObject* parent) {
            auto* source = new ScriptedGeoSource(parent);
            // The availability query succeeds and the position request is what gets refused. The
            // permission step has already passed by then, so the result is positionUnavailable
            // with the reason and not permissionDenied.
            source->requestError = QGeoPositionInfoSource::AccessError;
            return source;
        });
        LocationService service(positions, optionsFor(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        QCOMPARE(describe(await(service.lookupCurrentLocation(english()))),
                 QStringLiteral("positionUnavailable / The system refused access to the location."));
    }
};

// Creates a QCoreApplication, which supplies the event loop that the sockets, timers and futures
// need, without a display. The moc include after it is required because a class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(TestLocationService)
#include "tst_location_service.moc"
