#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QWidget>

#include <memory>
#include <optional>

class KitActionButton;
class KitActivityIndicator;
class MoodLibraryController;
class ProviderContainer;
class QLabel;
class WrapPanel;

/// The settings page's mood library: a button that adds a mood and one that restores the default
/// set (after a confirmation), then the moods in library order as tiles 160 to 280 wide
/// ("mood-library-item-{id}" in "mood-library-wrap"), each with its emoji, its label, whether it
/// is built in or the user's own, and a pencil that edits it in MoodDialog. While the library
/// loads a small activity indicator shows, and when it failed the failure.
class MoodLibrarySettings final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoodLibrarySettings)

public:
    static constexpr int minTileWidth = 160;
    static constexpr int maxTileWidth = 280;

    explicit MoodLibrarySettings(ProviderContainer& container, QWidget* parent = nullptr);

    KitActionButton* addButton() const { return m_add; }
    KitActionButton* restoreButton() const { return m_restore; }
    WrapPanel* tiles() const { return m_tiles; }
    bool isRestoring() const { return m_restoring; }

    /// Opens the mood dialog for a new mood (none given) or for the mood, then stores what it
    /// gives back.
    void openMoodDialog(const std::optional<DiaryMood>& mood);
    void confirmResetMoods();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* makeTile(const DiaryMood& mood);
    void setRestoring(bool restoring);
    void updateTexts();

    ProviderContainer& m_container;
    std::shared_ptr<MoodLibraryController> m_moods;
    KitActivityIndicator* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_controls = nullptr;
    KitActionButton* m_add = nullptr;
    KitActionButton* m_restore = nullptr;
    QLabel* m_empty = nullptr;
    WrapPanel* m_tiles = nullptr;
    bool m_restoring = false;
};
