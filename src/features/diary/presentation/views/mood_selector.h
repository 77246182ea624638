#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QList>
#include <QWidget>

#include <functional>

class KitPill;

/// The editor's mood choice: one pill per mood in the given order (its emoji, then its name),
/// wrapped in rows 12 apart; the pill of selectedMoodId is selected. A tap on any pill (the
/// selected one too) calls onSelected with that mood; the caller decides what is selected.
class MoodSelector final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoodSelector)

public:
    static constexpr int spacing = 12;
    static constexpr int emojiPixelSize = 18;

    MoodSelector(QList<DiaryMood> moods, const QString& selectedMoodId,
                 std::function<void(const DiaryMood&)> onSelected, QWidget* parent = nullptr);

    void setMoods(QList<DiaryMood> moods);
    void setSelectedMoodId(const QString& id);
    void setOnSelected(std::function<void(const DiaryMood&)> action);

    const QList<DiaryMood>& moods() const { return m_moods; }
    QString selectedMoodId() const { return m_selectedId; }
    /// The pills in the moods' order; each is named "mood-pill-{id}".
    QList<KitPill*> pills() const { return m_pills; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void updateTexts();

    QList<DiaryMood> m_moods;
    QString m_selectedId;
    std::function<void(const DiaryMood&)> m_onSelected;
    QList<KitPill*> m_pills;
};
