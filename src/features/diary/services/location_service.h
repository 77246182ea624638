#pragma once

#include "core/errors/app_exception.h"
#include "core/json/json_fwd.h"
#include "core/platform/position_source.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

/// Why a location lookup produced no place text.
enum class LocationLookupFailure { serviceDisabled, permissionDenied, permissionDeniedForever, positionUnavailable };

/// The outcome of LocationService::lookupCurrentLocation.
struct LocationLookupResult {
    /// A place text was produced.
    bool isSuccess = false;
    /// The place text; present exactly on success.
    std::optional<QString> locationText;
    std::optional<LocationLookupFailure> failure;
    /// The cause, only for positionUnavailable when reading the position raised an error.
    std::optional<AppException> error;

    static LocationLookupResult success(QString locationText);
    static LocationLookupResult failed(LocationLookupFailure failure, std::optional<AppException> error = std::nullopt);
};

/// Where the reverse-geocoding requests go and how long the two waits of a lookup may take.
struct LocationServiceOptions {
    /// The Nominatim instance; "/reverse" is appended to its path.
    QUrl nominatimUrl = QUrl(QStringLiteral("https://nominatim.openstreetmap.org"));
    std::chrono::milliseconds positionTimeLimit{15000};
    /// For the whole geocoding exchange, body included.
    std::chrono::milliseconds geocodingTimeLimit{10000};
};

/// Fills an entry's location with the current place: the position from the operating system,
/// turned into a short place text by Nominatim's reverse geocoding, or the coordinates when
/// that gives nothing. Texts follow the given locale (Chinese or English). One HTTP client
/// serves every lookup until close().
class LocationService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationService)

public:
    explicit LocationService(std::shared_ptr<PositionSource> positions, LocationServiceOptions options = {},
                             QObject* parent = nullptr);
    ~LocationService() override;

    /// Never fails: every failure is a result. Runs on the UI thread.
    QFuture<LocationLookupResult> lookupCurrentLocation(const QLocale& locale);

    /// The place text Nominatim gives for the position; nothing when the request fails, times
    /// out, answers with a status of 400 or more, or answers with something unusable.
    QFuture<std::optional<QString>> reverseGeocode(GeoPosition position, const QLocale& locale);

    /// Aborts running requests and releases the HTTP client; later lookups end with coordinates.
    void close();
    bool isClosed() const { return m_network == nullptr; }

    const LocationServiceOptions& options() const { return m_options; }

    /// The language code, after the replacement of deprecated codes, is "zh".
    static bool isChinese(const QLocale& locale);
    /// "zh-CN" for Chinese, else "en-US".
    static QString acceptLanguage(const QLocale& locale);
    /// The shortest decimal text that reads back as the same number; whole numbers keep ".0".
    static QString coordinateQueryText(double degrees);
    /// The request URL for a position.
    QUrl reverseGeocodeUrl(GeoPosition position, const QLocale& locale) const;

    /// The trimmed value of the first key holding a string that is not blank.
    static std::optional<QString> firstNonEmpty(const Json& address, std::initializer_list<const char*> keys);
    /// Up to three distinct parts of a Nominatim address; empty when there is none.
    static QString formatAddress(const Json& address, const QLocale& locale);
    /// The first three non-blank pieces of a comma-separated display name.
    static QString shortenDisplayName(const QString& displayName, const QLocale& locale);
    /// "Coordinates 31.2304, 121.4737" / "坐标 31.2304, 121.4737".
    static QString formatCoordinates(GeoPosition position, const QLocale& locale);
    /// The place text of a reverse-geocoding answer body (UTF-8 JSON), or nothing.
    static std::optional<QString> placeTextFromAnswer(const QByteArray& body, const QLocale& locale);

private:
    struct Lookup;

    void checkPermission(const std::shared_ptr<Lookup>& lookup);
    void applyPermission(const std::shared_ptr<Lookup>& lookup, LocationPermission permission);
    void readCurrentPosition(const std::shared_ptr<Lookup>& lookup);
    void readLastKnownPosition(const std::shared_ptr<Lookup>& lookup, std::optional<AppException> positionError);
    void describePosition(const std::shared_ptr<Lookup>& lookup, GeoPosition position);
    static void finish(const std::shared_ptr<Lookup>& lookup, const LocationLookupResult& result);

    std::shared_ptr<PositionSource> m_positions;
    LocationServiceOptions m_options;
    QNetworkAccessManager* m_network = nullptr;
};

extern const Provider<LocationService> locationServiceProvider;
