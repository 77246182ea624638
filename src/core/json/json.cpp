/*
 * Reads, writes and inspects JSON values with a bound on nesting. Text is scanned for depth before
 * the library's parser sees it, while values built in code are measured only when textForm() is
 * about to write them. The parse() overloads report a refusal as nullopt and parseOrThrow() as the
 * library's exception, both with the same limit.
 */
#include "core/json/json.h"

#include <cmath>
#include <vector>

namespace json {

namespace {

// Scans the raw text for nesting of '[' and '{' outside strings deeper than the limit, and gives
// the offset of the bracket that goes too deep, or -1. It runs before the parser so that a
// hostile text is refused in one linear pass, before any value is built.
qsizetype tooDeepAt(QByteArrayView utf8, int limit)
{
    // Only depth is counted; whether the brackets match in kind is left to the parser.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            // The byte after a backslash is skipped whatever it is, so \" does not end the string,
            // while in \\" the quote does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With a limit of 64, a text of 65 opening brackets is refused at offset 64, and one
            // of 64 goes on to the parser.
            if (++depth > limit) {
                return i;
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return -1;
}

// Depth of a value built in memory, walked with an explicit stack.
bool valueNestsDeeperThan(const Json& root, int limit)
{
    // The number is how many containers surround the value, so the root has 0. A container at
    // depth 63 still passes a limit of 64, which matches tooDeepAt().
    std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        if (depth + 1 > limit) {
            return true;
        }
        for (const Json& child : *value) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

} // namespace

std::optional<Json> parse(QByteArrayView utf8)
{
    if (tooDeepAt(utf8, maxDepth) >= 0) {
        return std::nullopt;
    }
    Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

Json parseOrThrow(QByteArrayView utf8)
{
    if (const qsizetype at = tooDeepAt(utf8, maxDepth); at >= 0) {
        const std::string message =
            "syntax error while parsing value - nesting deeper than " + std::to_string(maxDepth) + " levels";
        // The library counts bytes from 1, hence the added one: offset 64 is reported as byte 65.
        throw Json::parse_error::create(101, std::size_t(at) + 1, message, nullptr);
    }
    return Json::parse(utf8.begin(), utf8.end());
}

std::optional<Json> parse(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(QByteArrayView(utf8));
}

QByteArray dumpPretty(const Json& value)
{
    // By default the library throws on a string that is not valid UTF-8; with this handler it
    // writes a replacement character instead.
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray dumpCompact(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Json fromString(const QString& text)
{
    return Json(text.toStdString());
}

QString toString(const Json& value)
{
    if (!value.is_string()) {
        return {};
    }
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return toString(value);
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Whole numbers keep a decimal place, so 3.0 gives "3.0" and not "3". Below 1e15 the
        // conversion to an integer is exact.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            return QString::number(qint64(d)) + QStringLiteral(".0");
        }
        // Seventeen digits are enough to read the same double back, at the price of forms such as
        // 0.10000000000000001 for 0.1.
        return QString::number(d, 'g', 17);
    }
    case Json::value_t::array:
        // Depth is measured first because dumping recurses once for each level.
        return valueNestsDeeperThan(value, maxDepth) ? QStringLiteral("[…]") : QString::fromUtf8(dumpCompact(value));
    case Json::value_t::object:
        return valueNestsDeeperThan(value, maxDepth) ? QStringLiteral("{…}") : QString::fromUtf8(dumpCompact(value));
    default:
        return QString::fromUtf8(dumpCompact(value));
    }
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    // The pointer leads into the object itself and must not be used after members are added or
    // removed, as these are stored in a vector.
    return it == object.end() ? nullptr : &*it;
}

const Json* nonNullMember(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return (value && !value->is_null()) ? value : nullptr;
}

} // namespace json
