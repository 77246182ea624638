#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QFrame>
#include <QStringList>

class QLabel;

/// A titled box of the read-only AI card: rounded corners (16), a faint outline and a
/// translucent surface fill around the title (large label, bold), 8 of space and the child.
class AiReadonlyBlock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiReadonlyBlock)

public:
    static constexpr qreal cornerRadius = 16;
    static constexpr int padding = 14;
    static constexpr int titleSpacing = 8;

    /// Takes the child over.
    AiReadonlyBlock(const QString& title, QWidget* child, QWidget* parent = nullptr);

    QString title() const;
    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QWidget* m_child = nullptr;
};

/// The read-only card of an entry's stored AI analysis: the heading "AI diary assistant", then
/// a block for each part that has something to say: the overview, the suggested tags (as pills,
/// each written with its "#"), the emotional companion's note and the tips. Texts are trimmed
/// and can be selected and copied. Every non-empty part shows, whatever the editor's
/// visibility switches say; the analysis time does not show.
///
/// Its height follows its width, so it sits in a scrolling column. Callers show it only when
/// isShown() (an analysis with nothing in it gets no card at all).
class AiAnalysisSection final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiAnalysisSection)

public:
    static constexpr int padding = 18;
    /// Space above the first block, and between the blocks after it.
    static constexpr int firstBlockSpacing = 16;
    static constexpr int blockSpacing = 14;

    explicit AiAnalysisSection(const DiaryEntryAiAnalysis& analysis, QWidget* parent = nullptr);

    /// Whether the analysis has anything to show.
    static bool isShown(const DiaryEntryAiAnalysis& analysis);
    /// A suggested tag as shown: with "#" in front when it has none.
    static QString displayedTag(const QString& tag);

    const DiaryEntryAiAnalysis& analysis() const { return m_analysis; }
    /// The blocks shown, top to bottom.
    QList<AiReadonlyBlock*> blocks() const { return m_blocks; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    DiaryEntryAiAnalysis m_analysis;
    QLabel* m_heading = nullptr;
    QList<AiReadonlyBlock*> m_blocks;
};
