/*
 * Paints a calendar of twelve rows by up to 31 squares and turns mouse positions back into days.
 * grid() derives the label column, square size and gap from a width, and the height, painting and
 * hit testing all build on it, so what is drawn and what is clicked agree. Moving the mouse
 * updates the hovered day and its tooltip; releasing the left button on a day emits
 * dayActivated().
 */
#include "features/diary/presentation/views/mood_year_pixels.h"

#include "app/kit/kit_control_look.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/insight_strings.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int columns = 31;
constexpr int rows = 12;
constexpr qreal maxCell = 22;
constexpr qreal minCell = 8;

} // namespace

MoodYearPixels::MoodYearPixels(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insight-year-pixels"));
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// An invalid today is allowed: no square gets the ring for today and no outline is drawn fainter.
void MoodYearPixels::setYear(const MoodYear& year, const QList<DiaryMood>& library, QDate today)
{
    m_year = year;
    m_library = library;
    m_today = today;
    updateGeometry();
    update();
}

MoodYearPixels::Grid MoodYearPixels::grid(int width) const
{
    Grid result;
    const InsightStrings strings(locale());
    const QFontMetricsF metrics(font());
    for (int month = 1; month <= 12; ++month) {
        // The widest month name sets the column for all rows. Of the 12 extra pixels, paintEvent()
        // leaves 8 between the name and the first square.
        result.labelWidth = std::max(result.labelWidth, metrics.horizontalAdvance(strings.monthShort(month)) + 12);
    }
    // Squares with a gap of a fifth of their edge fill the width, within limits.
    const qreal room = std::max<qreal>(0, width - result.labelWidth);
    // A square and its gap take 1.2 edges, so 31 columns take 37.2. With a width of 720 and labels
    // of 40, 680 / 37.2 gives squares of about 18.3; at 1000 the result of 25.8 is held at 22 and
    // the rest of the width stays free.
    result.cell = std::clamp(room / (columns * 1.2), minCell, maxCell);
    result.gap = result.cell * 0.2;
    return result;
}

int MoodYearPixels::heightForWidth(int width) const
{
    const Grid g = grid(width);
    // Rounded up so that the last row is not cut: squares of 18.28 with gaps of 3.66 need 263.2,
    // which becomes 264.
    return static_cast<int>(std::ceil(rows * (g.cell + g.gap)));
}

QSize MoodYearPixels::sizeHint() const
{
    return {720, heightForWidth(720)};
}

QSize MoodYearPixels::minimumSizeHint() const
{
    return {320, heightForWidth(320)};
}

QRectF MoodYearPixels::cellRect(QDate day) const
{
    if (!day.isValid() || day.year() != m_year.year) {
        return {};
    }
    const Grid g = grid(width());
    return {g.labelWidth + (day.day() - 1) * (g.cell + g.gap), (day.month() - 1) * (g.cell + g.gap), g.cell, g.cell};
}

QDate MoodYearPixels::dayAt(const QPointF& point) const
{
    const Grid g = grid(width());
    // Rounding down before the cast matters left of the squares: -0.3 becomes -1 and is refused,
    // where a plain cast would make it column 0.
    const int column = static_cast<int>(std::floor((point.x() - g.labelWidth) / (g.cell + g.gap)));
    const int row = static_cast<int>(std::floor(point.y() / (g.cell + g.gap)));
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
        return {};
    }
    // A column past the end of a month, such as 31 in the February row, makes an invalid date.
    // cellRect() answers that with an empty rectangle, which contains no point, so such places and
    // the gaps both give an invalid day.
    const QDate day(m_year.year, row + 1, column + 1);
    return cellRect(day).contains(point) ? day : QDate();
}

void MoodYearPixels::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const Grid g = grid(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const InsightStrings strings(locale());
    const QColor label = theme.scheme.onSurfaceVariant;
    QColor empty = theme.scheme.outline;
    empty.setAlphaF(theme.isDark() ? 0.55 : 0.45);
    QColor future = empty;
    // Days to come keep 0.4 of the outline's opacity: 0.45 becomes 0.18 in a light theme and 0.55
    // becomes 0.22 in a dark one.
    future.setAlphaF(empty.alphaF() * 0.4);
    const qreal radius = std::max<qreal>(2, g.cell * 0.22);
    for (int month = 1; month <= 12; ++month) {
        const qreal top = (month - 1) * (g.cell + g.gap);
        painter.setPen(label);
        painter.drawText(QRectF(0, top, g.labelWidth - 8, g.cell), Qt::AlignRight | Qt::AlignVCenter,
                         strings.monthShort(month));
        // Zero for a year that QDate does not accept, which leaves only the month names.
        const int length = QDate(m_year.year, month, 1).daysInMonth();
        for (int dayOfMonth = 1; dayOfMonth <= length; ++dayOfMonth) {
            const QDate day(m_year.year, month, dayOfMonth);
            const QRectF box = cellRect(day);
            const auto mood = m_year.dayMoods.constFind(day);
            if (mood != m_year.dayMoods.constEnd()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(moodColor(*mood, m_library, theme.isDark()));
                painter.drawRoundedRect(box, radius, radius);
            } else {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(m_today.isValid() && day > m_today ? future : empty, 1));
                // Moved in by half the pen width, so the outline stays inside the square and
                // matches the filled ones in size.
                painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            }
            // The ring is drawn outside the square, over the gap. A hovered today keeps the
            // thicker ring, and an invalid m_hovered equals no day.
            if (day == m_today || day == m_hovered) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(theme.scheme.primary, day == m_today ? 2 : 1.5));
                painter.drawRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1, radius + 1);
            }
        }
    }
}

void MoodYearPixels::mouseMoveEvent(QMouseEvent* event)
{
    const QDate day = dayAt(event->position());
    // Repainting and showing the tooltip only when the day changes keeps movement within one
    // square cheap.
    if (day != m_hovered) {
        m_hovered = day;
        setCursor(day.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
        if (day.isValid()) {
            QString tip = QLocale(locale()).toString(day, QLocale::LongFormat);
            const auto mood = m_year.dayMoods.constFind(day);
            if (mood != m_year.dayMoods.constEnd()) {
                tip += u"  " + mood->emoji + u' ' + DiaryRecordStrings(locale()).moodLabel(*mood);
            }
            QToolTip::showText(event->globalPosition().toPoint(), tip, this);
        } else {
            QToolTip::hideText();
        }
    }
    QWidget::mouseMoveEvent(event);
}

// The position of the release decides the day, not that of the press. Other buttons and places
// between squares go on to the base class.
void MoodYearPixels::mouseReleaseEvent(QMouseEvent* event)
{
    const QDate day = dayAt(event->position());
    if (event->button() == Qt::LeftButton && day.isValid()) {
        Q_EMIT dayActivated(day);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MoodYearPixels::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || isKitThemeChange(event->type())) {
        // Another font or language can change the label width, and with it the square size and the
        // height for the same width.
        updateGeometry();
        update();
    }
}
