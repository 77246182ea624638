#pragma once

#include <QColor>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace testing {

inline QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

/// A colour as #aarrggbb, so that failed comparisons show the 8-bit value the theme defines.
inline QString colorHex(const QColor& color)
{
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
}

/// Whether the colours differ by at most the tolerance in red, green and blue.
inline bool colorsNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

/// The largest difference of red, green or blue.
inline int colorDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace testing
