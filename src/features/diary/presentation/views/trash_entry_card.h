#pragma once

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QWidget>

#include <functional>

class KitActionButton;
class ProviderContainer;
class QAbstractButton;

/// The card of a trashed entry: a selection mark, the entry's preview with its mood and when it
/// was trashed, and two buttons, preview and restore. A tap anywhere else previews it. It can be
/// given another entry, so the trash list reuses it.
class TrashEntryCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashEntryCard)

public:
    static constexpr int padding = 18;
    static constexpr int buttonWidth = 136;
    static constexpr int markSize = 24;

    explicit TrashEntryCard(ProviderContainer& container, QWidget* parent = nullptr);

    void setEntry(const DiaryEntry& entry, bool showVisualMedia, bool selected);
    const DiaryEntry& entry() const;
    bool isSelected() const { return m_selected; }

    void setOnSelectedChanged(std::function<void(bool)> action) { m_onSelectedChanged = std::move(action); }
    void setOnPreview(std::function<void()> action);
    /// An empty action disables the restore button (while the trash is busy).
    void setOnRestore(std::function<void()> action);

    QAbstractButton* selectionMark() const { return m_mark; }
    KitActionButton* previewButton() const { return m_preview; }
    KitActionButton* restoreButton() const { return m_restore; }
    EntryListPreview* preview() const { return m_body; }

    static int estimatedHeight(const DiaryEntry& entry, bool showVisualMedia, int width,
                               const EntryListPreview::EstimateMetrics& metrics);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();
    int buttonColumnWidth() const;
    int bodyWidth(int width) const;
    void layoutChildren();

    ProviderContainer& m_container;
    QAbstractButton* m_mark = nullptr;
    EntryListPreview* m_body = nullptr;
    KitActionButton* m_preview = nullptr;
    KitActionButton* m_restore = nullptr;
    bool m_selected = false;
    bool m_pressed = false;
    std::function<void(bool)> m_onSelectedChanged;
    std::function<void()> m_onPreview;
};
