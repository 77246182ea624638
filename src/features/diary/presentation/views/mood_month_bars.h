#pragma once

#include "features/diary/presentation/models/mood_insight.h"

#include <QWidget>

/// How often each mood was written in each month of a year: one bar per month, its height the
/// month's number of entries, split into the moods' colours in the order of the mood library.
/// Painted with the theme's colours.
class MoodMonthBars final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoodMonthBars)

public:
    explicit MoodMonthBars(QWidget* parent = nullptr);

    void setYear(const MoodYear& year, const QList<DiaryMood>& library);
    /// The month's bar (1 for January); empty for a month without entries.
    QRectF barRect(int month) const;
    /// The coloured parts of a month's bar, bottom first, with the mood id of each.
    QList<std::pair<QString, QRectF>> segments(int month) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal labelHeight() const;

    MoodYear m_year;
    QList<DiaryMood> m_library;
};
