/*
 * Draws a year of mood entries as twelve stacked bars, scaled against the busiest month. setYear()
 * stores the data the rest reads: barRect() works out a month's outline, segments() cuts that
 * outline into one part per mood, and paintEvent() colours the parts and adds the month names. No
 * geometry is cached, so it follows the current size, font and data whenever it is asked for.
 */
#include "features/diary/presentation/views/mood_month_bars.h"

#include "app/kit/kit_control_look.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/localization/insight_strings.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

int total(const QHash<QString, int>& counts)
{
    int sum = 0;
    for (const int count : counts) {
        sum += count;
    }
    return sum;
}

} // namespace

MoodMonthBars::MoodMonthBars(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insight-month-bars"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MoodMonthBars::setYear(const MoodYear& year, const QList<DiaryMood>& library)
{
    m_year = year;
    m_library = library;
    // The size hints are constants, so new data needs a repaint but no new layout.
    update();
}

// Of the 8 extra pixels, 4 lie above the month name, where paintEvent() starts the text, and 4
// below it. barRect() and paintEvent() must both use this height, or the bars leave the baseline.
qreal MoodMonthBars::labelHeight() const
{
    return QFontMetricsF(font()).height() + 8;
}

QSize MoodMonthBars::sizeHint() const
{
    return {720, 180};
}

QSize MoodMonthBars::minimumSizeHint() const
{
    return {320, 180};
}

QRectF MoodMonthBars::barRect(int month) const
{
    if (month < 1 || month > 12) {
        return {};
    }
    int highest = 0;
    for (const QHash<QString, int>& counts : m_year.monthCounts) {
        highest = std::max(highest, total(counts));
    }
    const int count = total(m_year.monthCounts.at(static_cast<size_t>(month - 1)));
    // A month without entries has no bar; leaving here also keeps highest from being zero in the
    // division below.
    if (count == 0 || highest == 0) {
        return {};
    }
    const qreal slot = width() / 12.0;
    // At a width of 720 a slot is 60 and 0.6 of it is 36, so the bar is capped at 28; at 320 it is
    // 16.
    const qreal barWidth = std::min<qreal>(28, slot * 0.6);
    const qreal room = height() - labelHeight() - 4;
    // With 20 entries in the busiest month, a month with 5 fills a quarter of the room. The
    // minimum of 3 keeps a month with few entries visible.
    const qreal barHeight = std::max<qreal>(3, room * count / highest);
    // The bottom edge comes to room + 4, which is the baseline of paintEvent(); the same 4 pixels
    // stay free above the tallest bar.
    return {(month - 1) * slot + (slot - barWidth) / 2, room - barHeight + 4, barWidth, barHeight};
}

QList<std::pair<QString, QRectF>> MoodMonthBars::segments(int month) const
{
    QList<std::pair<QString, QRectF>> parts;
    const QRectF bar = barRect(month);
    if (bar.isEmpty()) {
        return parts;
    }
    const QHash<QString, int>& counts = m_year.monthCounts.at(static_cast<size_t>(month - 1));
    // Cannot be zero here, because barRect() returns an empty rectangle for a month without
    // entries.
    const int sum = total(counts);
    // Library order first; ids the library no longer has come after, in a fixed order.
    QStringList order;
    for (const DiaryMood& mood : m_library) {
        order.append(mood.id);
    }
    QStringList others = counts.keys();
    std::sort(others.begin(), others.end());
    for (const QString& id : std::as_const(others)) {
        if (!order.contains(id)) {
            order.append(id);
        }
    }
    // Parts are stacked upwards while y grows downwards. In a bar 100 high with counts 3 and 1,
    // the first mood takes the lower 75 and the second the 25 above it.
    qreal bottom = bar.bottom();
    for (const QString& id : std::as_const(order)) {
        const int count = counts.value(id);
        if (count == 0) {
            continue;
        }
        const qreal part = bar.height() * count / sum;
        parts.append({id, QRectF(bar.left(), bottom - part, bar.width(), part)});
        bottom -= part;
    }
    return parts;
}

void MoodMonthBars::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const InsightStrings strings(locale());
    const qreal slot = width() / 12.0;
    const qreal baseline = height() - labelHeight();
    QColor rule = theme.scheme.outline;
    rule.setAlphaF(0.5);
    painter.setPen(QPen(rule, 1));
    painter.drawLine(QPointF(0, baseline + 0.5), QPointF(width(), baseline + 0.5));
    for (int month = 1; month <= 12; ++month) {
        const QRectF bar = barRect(month);
        if (!bar.isEmpty()) {
            // The bar's parts, clipped to one rounded shape so the colours meet without seams.
            QPainterPath shape;
            shape.addRoundedRect(bar, 6, 6);
            painter.save();
            painter.setClipPath(shape);
            painter.setPen(Qt::NoPen);
            for (const auto& [id, part] : segments(month)) {
                // The library's own version of a mood wins over the built-in one, and the fallback
                // serves ids neither knows. The id is put back afterwards, so the colour lookup
                // gets the id the entries were counted under.
                DiaryMood mood = DiaryMood::byId(id).value_or(DiaryMood::fallback());
                for (const DiaryMood& candidate : std::as_const(m_library)) {
                    if (candidate.id == id) {
                        mood = candidate;
                    }
                }
                mood.id = id;
                painter.setBrush(moodColor(mood, m_library, theme.isDark()));
                // Half a pixel of overlap hides the antialiased line between neighbours; the clip
                // cuts off what sticks out of the bar.
                painter.drawRect(part.adjusted(0, -0.5, 0, 0.5));
            }
            painter.restore();
        }
        painter.setPen(theme.scheme.onSurfaceVariant);
        painter.drawText(QRectF((month - 1) * slot, baseline + 4, slot, labelHeight() - 4),
                         Qt::AlignHCenter | Qt::AlignTop, strings.monthShort(month));
    }
}

void MoodMonthBars::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The month names depend on the locale and the colours on the theme, and both are looked up
    // while painting.
    if (event->type() == QEvent::LocaleChange || isKitThemeChange(event->type())) {
        update();
    }
}
