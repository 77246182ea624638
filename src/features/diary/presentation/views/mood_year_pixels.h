#pragma once

#include "features/diary/presentation/models/mood_insight.h"

#include <QWidget>

/// A year in pixels: one row per month, one square per day, each filled with the colour of
/// that day's mood; days without entries are plain outlines, days still to come fainter. A click
/// on a day reports it. Painted with the theme's colours.
class MoodYearPixels final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoodYearPixels)

public:
    explicit MoodYearPixels(QWidget* parent = nullptr);

    void setYear(const MoodYear& year, const QList<DiaryMood>& library, QDate today);
    const MoodYear& year() const { return m_year; }
    /// Where the day's square lies; empty for a day outside the year.
    QRectF cellRect(QDate day) const;
    /// The day under a point; invalid between squares.
    QDate dayAt(const QPointF& point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void dayActivated(QDate day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Grid {
        qreal labelWidth = 0;
        qreal cell = 0;
        qreal gap = 0;
    };
    Grid grid(int width) const;

    MoodYear m_year;
    QList<DiaryMood> m_library;
    QDate m_today;
    QDate m_hovered;
};
