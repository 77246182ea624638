#pragma once

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QWidget>

#include <functional>

class KitActionButton;
class KitPill;
class ProviderContainer;

/// The card of one entry on the home list: the mood's emoji, the title over the time, the
/// place and a pencil button at the top right, then the entry's preview. The whole card opens
/// the entry; so does the pencil. It can be given another entry, so the list reuses it.
class DiaryCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryCard)

public:
    static constexpr int padding = 20;

    explicit DiaryCard(ProviderContainer& container, QWidget* parent = nullptr);

    void setEntry(const DiaryEntry& entry, bool showVisualMedia);
    const DiaryEntry& entry() const;
    void setOnTap(std::function<void()> action) { m_onTap = std::move(action); }
    void setOnEdit(std::function<void()> action) { m_onEdit = std::move(action); }

    EntryListPreview* preview() const { return m_preview; }
    KitActionButton* editButton() const { return m_edit; }
    KitPill* locationPill() const { return m_location; }

    /// A guess of the card's height for a long list (see EntryListPreview::estimatedHeight).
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
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();

    EntryListPreview* m_preview = nullptr;
    QWidget* m_trailing = nullptr;
    KitPill* m_location = nullptr;
    KitActionButton* m_edit = nullptr;
    std::function<void()> m_onTap;
    std::function<void()> m_onEdit;
    bool m_pressed = false;
    bool m_hovered = false;
};

/// Paints the ground of an entry card: the theme's card colour and border, a faint layer while
/// hovered, and a focus ring while it is the list's current item.
void paintEntryCardGround(QPainter& painter, const QWidget* card, bool hovered);
