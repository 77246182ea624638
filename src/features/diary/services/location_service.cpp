/*
 * Finds the device's position and turns it into a short text: a place name, or the coordinates
 * when no name can be had. A lookup runs as a chain of asynchronous steps, from the location
 * service's state over the permission and the position to reverse geocoding, where the handler of
 * one step starts the next. The steps share one Lookup, which their handlers keep alive, and
 * finish() gives its single answer. Failures reach the caller as results, not as failed futures.
 * close() aborts running requests, and lookups that get that far afterwards end with coordinates.
 */
#include "features/diary/services/location_service.h"

#include "core/json/json.h"
#include "core/state/future_utils.h"
#include "features/diary/services/answer_size_limit.h"
#include "features/diary/services/location_log.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrlQuery>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

/// What a platform call ended with: its value, or its error (a time-out marked as such).
template <typename T>
struct Outcome {
    // awaitOutcome fills either value or error, so a handler that has found no error may read
    // value. When T is itself an optional there are two layers: the outer one says that the call
    // succeeded, the inner one whether it found anything.
    std::optional<T> value;
    std::optional<AppException> error;
    bool timedOut = false;
};

/// Starts a call and hands its outcome to the handler. A call that throws instead of answering
/// counts as a failed answer.
///
/// The handler runs where the future finishes, which is the UI thread for every PositionSource
/// and for the network replies. It is skipped once the service is gone; the lookup then still
/// answers, from Lookup's destructor. (A context object for then() would do the same, but Qt 6.4
/// asserts that the context is alive when the future finishes.)
template <typename T, typename Start, typename Handler>
void awaitOutcome(QObject* owner, Start start, Handler handler)
{
    QFuture<T> future;
    try {
        // A throw while starting is turned into a failed future, so both kinds of failure take the
        // same path below.
        future = start();
    } catch (...) {
        future = failedFuture<T>(AppException::current());
    }
    // The continuation takes the future rather than its value, because one that takes the value
    // would be skipped when the call failed. With Launch::Sync and a future that is already
    // finished, the handler runs before awaitOutcome returns, so several steps can run nested in
    // one call.
    future.then(QtFuture::Launch::Sync,
                [guard = QPointer<QObject>(owner), handler = std::move(handler)](QFuture<T> finished) mutable {
                    if (!guard) {
                        return;
                    }
                    Outcome<T> outcome;
                    try {
                        outcome.value = takeResult(finished);
                    } catch (const PositionTimeoutException& error) {
                        // This handler has to stand before the catch-all. Otherwise timedOut would
                        // stay false, and a time-out would be reported as an error when no last
                        // known position exists.
                        outcome.timedOut = true;
                        outcome.error = error;
                    } catch (...) {
                        outcome.error = AppException::current();
                    }
                    handler(std::move(outcome));
                });
}

const QByteArray userAgent = QByteArrayLiteral("quenlow/0.1 (location lookup)");

/// How a lookup ended, for the log; never the place or the position.
const char* outcomeName(const LocationLookupResult& result)
{
    if (result.isSuccess) {
        return "a text (a place or the coordinates)";
    }
    // A failed result that names no reason is logged like positionUnavailable.
    switch (result.failure.value_or(LocationLookupFailure::positionUnavailable)) {
    case LocationLookupFailure::serviceDisabled:
        return "the location service switched off";
    case LocationLookupFailure::permissionDenied:
        return "permission denied";
    case LocationLookupFailure::permissionDeniedForever:
        return "permission denied for good";
    case LocationLookupFailure::positionUnavailable:
        break;
    }
    return "no position";
}

} // namespace

LocationLookupResult LocationLookupResult::success(QString locationText)
{
    LocationLookupResult result;
    result.isSuccess = true;
    result.locationText = std::move(locationText);
    return result;
}

// The error may be empty: a location service that is switched off or a refused permission is fully
// described by the failure itself.
LocationLookupResult LocationLookupResult::failed(LocationLookupFailure failure, std::optional<AppException> error)
{
    LocationLookupResult result;
    result.failure = failure;
    result.error = std::move(error);
    return result;
}

/// One running lookup. If it is dropped before it finished (its continuation was skipped
/// because the service went away, or a platform future was cancelled), it still answers:
/// the lookup never fails.
struct LocationService::Lookup {
    QPromise<LocationLookupResult> promise;
    QLocale locale;
    // Set by finish(). It keeps a second answer away from the promise and tells the destructor
    // whether an answer is still owed.
    bool finished = false;

    ~Lookup()
    {
        if (!finished) {
            // Without this, the destructor of QPromise would cancel the unfinished future, and the
            // caller would wait for a result that never comes.
            promise.addResult(
                LocationLookupResult::failed(LocationLookupFailure::positionUnavailable,
                                             AppException(QStringLiteral("The location lookup was interrupted."))));
            promise.finish();
        }
    }
};

LocationService::LocationService(std::shared_ptr<PositionSource> positions, LocationServiceOptions options,
                                 QObject* parent)
    : QObject(parent)
    , m_positions(std::move(positions))
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
}

LocationService::~LocationService()
{
    // Runs while the object is still whole, so the handlers of aborted requests can still answer
    // their lookups with coordinates.
    close();
}

void LocationService::close()
{
    // A second call does nothing. This matters because both the provider's clean-up and the
    // destructor call close().
    if (!m_network) {
        return;
    }
    // Cleared before anything is aborted: the handlers run during the loop below, and a lookup
    // that reaches reverseGeocode from now on must find no client and start no request.
    QNetworkAccessManager* network = std::exchange(m_network, nullptr);
    // Aborting makes every running request answer "nothing" now, so lookups end with coordinates.
    const auto replies = network->findChildren<QNetworkReply*>();
    // The manager is the parent of the replies it creates, so its children are the requests still
    // around.
    for (QNetworkReply* reply : replies) {
        reply->abort();
    }
    // Deferred: close() may run from inside one of the client's own signals.
    network->deleteLater();
}

// ---- Lookup ------------------------------------------------------------------------------------

QFuture<LocationLookupResult> LocationService::lookupCurrentLocation(const QLocale& locale)
{
    // The handlers hold this pointer. Once the last of them is dropped without an answer, the
    // destructor of Lookup gives one.
    auto lookup = std::make_shared<Lookup>();
    lookup->locale = locale;
    lookup->promise.start();
    QFuture<LocationLookupResult> future = lookup->promise.future();

    awaitOutcome<bool>(
        this, [this] { return m_positions->isLocationServiceEnabled(); },
        [this, lookup](Outcome<bool> enabled) {
            // An error in the check is not taken for a disabled service: the caller sees
            // serviceDisabled only when the source clearly answered "no".
            if (enabled.error) {
                finish(lookup, LocationLookupResult::failed(LocationLookupFailure::positionUnavailable, enabled.error));
            } else if (!*enabled.value) {
                finish(lookup, LocationLookupResult::failed(LocationLookupFailure::serviceDisabled));
            } else {
                checkPermission(lookup);
            }
        });
    return future;
}

void LocationService::checkPermission(const std::shared_ptr<Lookup>& lookup)
{
    awaitOutcome<LocationPermission>(
        this, [this] { return m_positions->checkPermission(); },
        [this, lookup](Outcome<LocationPermission> permission) {
            if (permission.error) {
                finish(lookup,
                       LocationLookupResult::failed(LocationLookupFailure::positionUnavailable, permission.error));
                return;
            }
            // Only a plain refusal leads to a request. A permission denied for good goes straight
            // to applyPermission, which ends the lookup without asking the user.
            if (*permission.value != LocationPermission::denied) {
                applyPermission(lookup, *permission.value);
                return;
            }
            // Asked once; whatever the answer is stands.
            awaitOutcome<LocationPermission>(
                this, [this] { return m_positions->requestPermission(); },
                [this, lookup](Outcome<LocationPermission> answer) {
                    if (answer.error) {
                        finish(lookup,
                               LocationLookupResult::failed(LocationLookupFailure::positionUnavailable, answer.error));
                    } else {
                        applyPermission(lookup, *answer.value);
                    }
                });
        });
}

// Takes the permission as final, whether it was found or just asked for. Since it never leads back
// to checkPermission, a user who refuses is not asked again in the same lookup.
void LocationService::applyPermission(const std::shared_ptr<Lookup>& lookup, LocationPermission permission)
{
    switch (permission) {
    case LocationPermission::denied:
        finish(lookup, LocationLookupResult::failed(LocationLookupFailure::permissionDenied));
        return;
    case LocationPermission::deniedForever:
        finish(lookup, LocationLookupResult::failed(LocationLookupFailure::permissionDeniedForever));
        return;
    case LocationPermission::granted:
        break;
    }
    readCurrentPosition(lookup);
}

void LocationService::readCurrentPosition(const std::shared_ptr<Lookup>& lookup)
{
    // The time limit is handed to the source, and no timer here backs it up. The source has to end
    // the call itself, with a PositionTimeoutException if it is to count as a time-out.
    awaitOutcome<GeoPosition>(
        this, [this] { return m_positions->currentPosition(PositionAccuracy::medium, m_options.positionTimeLimit); },
        [this, lookup](Outcome<GeoPosition> current) {
            if (current.value) {
                describePosition(lookup, *current.value);
                return;
            }
            // A time-out falls back to the last known position without a word; any other
            // failure is reported only if nothing is known either.
            qCDebug(lcLocation) << (current.timedOut ? "No current position in time" : "No current position")
                                << "- trying the last known one";
            readLastKnownPosition(lookup, current.timedOut ? std::nullopt : current.error);
        });
}

void LocationService::readLastKnownPosition(const std::shared_ptr<Lookup>& lookup,
                                            std::optional<AppException> positionError)
{
    awaitOutcome<std::optional<GeoPosition>>(
        this, [this] { return m_positions->lastKnownPosition(); },
        [this, lookup, positionError](Outcome<std::optional<GeoPosition>> last) {
            // The outer test is for a call that succeeded, the inner one for a position that is
            // known. A call that succeeds with nothing is no error, but ends in the failure below
            // as well.
            if (last.value && *last.value) {
                describePosition(lookup, **last.value);
                return;
            }
            // The first failure wins, as it says why there is no current position. After a
            // time-out positionError is empty and the error of this step is used. If this step
            // merely found nothing, the result carries no error at all.
            const std::optional<AppException> error = positionError ? positionError : last.error;
            finish(lookup, LocationLookupResult::failed(LocationLookupFailure::positionUnavailable, error));
        });
}

// With a position in hand the lookup ends in success. A geocoding request that fails, takes too
// long or finds no name only changes the text to coordinates, and its error is not passed on.
void LocationService::describePosition(const std::shared_ptr<Lookup>& lookup, GeoPosition position)
{
    awaitOutcome<std::optional<QString>>(
        this, [this, lookup, position] { return reverseGeocode(position, lookup->locale); },
        [lookup, position](Outcome<std::optional<QString>> place) {
            const bool named = place.value && place.value->has_value();
            finish(lookup,
                   LocationLookupResult::success(named ? **place.value : formatCoordinates(position, lookup->locale)));
        });
}

void LocationService::finish(const std::shared_ptr<Lookup>& lookup, const LocationLookupResult& result)
{
    if (lookup->finished) {
        return;
    }
    // Set before the promise finishes, because finishing may run the caller's continuations at
    // once.
    lookup->finished = true;
    qCDebug(lcLocation) << "Lookup ended with" << outcomeName(result);
    lookup->promise.addResult(result);
    lookup->promise.finish();
}

// ---- Reverse geocoding ---------------------------------------------------------------------------

QFuture<std::optional<QString>> LocationService::reverseGeocode(GeoPosition position, const QLocale& locale)
{
    // After close() there is no client. An empty answer lets the lookup end with coordinates
    // instead of an error.
    if (!m_network) {
        return readyFuture(std::optional<QString>());
    }
    const int timeLimitMs = int(m_options.geocodingTimeLimit.count());
    QNetworkRequest request(reverseGeocodeUrl(position, locale));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // The transfer time-out only restarts on every received byte; the deadline below bounds the
    // whole exchange, body included.
    request.setTransferTimeout(timeLimitMs);
    // One request to the configured server, as the AI client: a redirect is an answer without a
    // place, never a request to wherever it points (with the position in its query).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The host only: the query holds the position.
    const QString host = request.url().host();
    qCDebug(lcLocation).noquote() << "Geocoding request to" << host << "started";
    QElapsedTimer elapsed;
    elapsed.start();
    QNetworkReply* reply = m_network->get(request);
    // A reverse-geocoding answer for one point is a few kilobytes.
    constexpr qint64 maxAnswerBytes = 256 * 1024;
    // The flag is shared because the handler below reads it long after this function has returned;
    // there it only adds to the log line.
    const std::shared_ptr<bool> tooLarge = limitAnswerSize(reply, maxAnswerBytes);

    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // Being a child of the reply, the timer is deleted with it and cannot fire for a reply that no
    // longer exists.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(timeLimitMs);

    // abort() emits finished() too, so an expired deadline and close() both arrive here, with an
    // error set and therefore no text. The promise is finished on each of these paths.
    connect(reply, &QNetworkReply::finished, this, [reply, promise, locale, host, elapsed, tooLarge] {
        reply->deleteLater();
        std::optional<QString> text;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Both tests are needed: a redirect that is not followed, such as status 302, is no error
        // for Qt. When no HTTP answer came, the missing attribute reads as 0, which is outside the
        // range as well.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            text = placeTextFromAnswer(reply->readAll(), locale);
        }
        qCDebug(lcLocation).noquote().nospace()
            << "Geocoding request to " << host << " ended after " << elapsed.elapsed() << " ms with "
            << (text ? "a place text" : "nothing") << " (HTTP status " << status << ", " << reply->error()
            << (*tooLarge ? ", answer too large)" : ")");
        promise->addResult(text);
        promise->finish();
    });
    return promise->future();
}

QUrl LocationService::reverseGeocodeUrl(GeoPosition position, const QLocale& locale) const
{
    QUrl url = m_options.nominatimUrl;
    QString path = url.path();
    // Keeps a server that lives below a path working: "/geo" and "/geo/" both give "/geo/reverse",
    // and an empty path gives "/reverse".
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    url.setPath(path + QStringLiteral("reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("lat"), coordinateQueryText(position.latitude));
    query.addQueryItem(QStringLiteral("lon"), coordinateQueryText(position.longitude));
    query.addQueryItem(QStringLiteral("zoom"), QStringLiteral("18"));
    // Asks for the separate address parts, which placeTextFromAnswer prefers to the ready-made
    // display name.
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("accept-language"), acceptLanguage(locale));
    // Replaces any query that the configured address may have had.
    url.setQuery(query);
    return url;
}

// Tries the address parts first, then the display name. Nothing is returned when the body is not a
// JSON object or neither yields any text, and the lookup then falls back to coordinates.
std::optional<QString> LocationService::placeTextFromAnswer(const QByteArray& body, const QLocale& locale)
{
    // UTF-8 whatever the answer's headers claim; a stray invalid byte becomes U+FFFD rather
    // than costing the whole place name.
    const std::optional<Json> answer = json::parse(QString::fromUtf8(body));
    if (!answer || !answer->is_object()) {
        return std::nullopt;
    }
    if (const Json* address = json::member(*answer, "address"); address && address->is_object()) {
        QString text = formatAddress(*address, locale);
        if (!text.isEmpty()) {
            return text;
        }
    }
    if (const Json* displayName = json::member(*answer, "display_name"); displayName && displayName->is_string()) {
        const QString trimmed = json::toString(*displayName).trimmed();
        // A name made of commas only shortens to nothing; the coordinates say more than that.
        QString text = trimmed.isEmpty() ? QString() : shortenDisplayName(trimmed, locale);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return std::nullopt;
}

// ---- Texts -----------------------------------------------------------------------------------------

bool LocationService::isChinese(const QLocale& locale)
{
    // QLocale already maps deprecated language codes to their current ones.
    return locale.language() == QLocale::Chinese;
}

// The texts know two languages only: any Chinese locale asks for "zh-CN", and all others, German
// for example, for "en-US".
QString LocationService::acceptLanguage(const QLocale& locale)
{
    return isChinese(locale) ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
}

QString LocationService::coordinateQueryText(double degrees)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // whatever the locale. The fixed format rules out exponents: 0.00001 stays "0.00001", where
    // QString::number by default gives "1e-05".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    // Fails only when the digits do not fit the buffer, as for 1e300; degrees of latitude and
    // longitude are far from that.
    if (error != std::errc()) {
        return QString::number(degrees, 'g', 17);
    }
    // to_chars writes no terminating zero, so the length has to be passed along.
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Whole degrees get a decimal part, 13 becoming "13.0". The finite test keeps "inf" and "nan"
    // from turning into "inf.0" and "nan.0".
    if (std::isfinite(degrees) && !text.contains(u'.')) {
        text += QStringLiteral(".0");
    }
    return text;
}

// The order of the keys is their priority. A value that is blank or not a string counts as
// missing, and the next key is tried.
std::optional<QString> LocationService::firstNonEmpty(const Json& address, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const Json* value = json::member(address, key);
        if (value && value->is_string()) {
            QString text = json::toString(*value).trimmed();
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    return std::nullopt;
}

QString LocationService::formatAddress(const Json& address, const QLocale& locale)
{
    // "county" stands last in this list and in the next, for addresses with nothing more exact. If
    // both fall back to it, the loop below drops the repeated name.
    const std::optional<QString> city = firstNonEmpty(address, {"city", "town", "village", "municipality", "county"});
    const std::optional<QString> district =
        firstNonEmpty(address, {"city_district", "district", "suburb", "borough", "county"});
    const std::optional<QString> road = firstNonEmpty(address, {"road", "neighbourhood", "quarter", "hamlet"});
    const std::optional<QString> region = firstNonEmpty(address, {"state", "region", "province"});
    const std::optional<QString> country = firstNonEmpty(address, {"country"});

    const bool chinese = isChinese(locale);
    // Chinese addresses run from large to small, the others from small to large. The country comes
    // last in both, so it shows only when fewer than three different parts stand before it.
    const std::optional<QString> ordered[] = {chinese ? region : road, chinese ? city : district,
                                              chinese ? district : city, chinese ? road : region, country};
    QStringList taken;
    for (const std::optional<QString>& part : ordered) {
        // A city that is its own state is named once: city "Berlin", state "Berlin" and country
        // "Germany" give "Berlin, Germany". The repeated part does not use up one of the three
        // places.
        if (!part || taken.contains(*part)) {
            continue;
        }
        taken.append(*part);
        if (taken.size() == 3) {
            break;
        }
    }
    return taken.join(chinese ? QStringLiteral(" ") : QStringLiteral(", "));
}

// Takes the first three pieces that are not blank, in the server's order: "12, Mill Lane, ,
// Springfield, Illinois" gives "12, Mill Lane, Springfield". A name of commas only gives an empty
// string, which the caller has to check for.
QString LocationService::shortenDisplayName(const QString& displayName, const QLocale& locale)
{
    QStringList pieces;
    for (const QString& piece : displayName.split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            pieces.append(trimmed);
            if (pieces.size() == 3) {
                break;
            }
        }
    }
    return pieces.join(isChinese(locale) ? QStringLiteral(" ") : QStringLiteral(", "));
}

QString LocationService::formatCoordinates(GeoPosition position, const QLocale& locale)
{
    // Four decimals are about 11 metres of latitude, enough for a text to read; the request itself
    // uses the full precision. QString::number writes a decimal point in any locale, so the comma
    // between the numbers stays clear: 52.5 and 13.40494 give "Coordinates 52.5000, 13.4049".
    const QString latitude = QString::number(position.latitude, 'f', 4);
    const QString longitude = QString::number(position.longitude, 'f', 4);
    return (isChinese(locale) ? QStringLiteral("坐标 ") : QStringLiteral("Coordinates ")) + latitude +
           QStringLiteral(", ") + longitude;
}

// The clean-up function calls close() and does not rely on the destructor, which would run later
// if someone else still held a pointer to the service.
const Provider<LocationService> locationServiceProvider(
    "locationServiceProvider",
    [](ProviderContainer& container) {
        return std::make_shared<LocationService>(container.read(positionSourceProvider));
    },
    [](const std::shared_ptr<LocationService>& service, ProviderContainer&) { service->close(); });
