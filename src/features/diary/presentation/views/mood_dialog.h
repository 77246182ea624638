#pragma once

#include "app/kit/kit_dialog.h"
#include "features/diary/domain/diary_entry.h"

#include <QFuture>

#include <optional>

class KitActionButton;
class QLabel;
class QLineEdit;

/// The dialog in which the settings page adds a mood (no mood given) or edits one: its name
/// ("mood-dialog-name", focused, prefilled with the label as shown) and its emoji
/// ("mood-dialog-emoji"), then Cancel and Save ("mood-dialog-save", the default action).
///
/// Save trims both texts and stays open while the emoji is empty, or while the name is empty for
/// a new mood or the user's own mood. A built-in mood may have an empty name, and a name equal to
/// its built-in label in the current language is stored empty too, so that the mood keeps
/// following the interface language.
class MoodDialog final : public KitDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoodDialog)

public:
    static constexpr int preferredWidth = 420;

    explicit MoodDialog(const std::optional<DiaryMood>& mood, QWidget* parent = nullptr);

    bool isNewMood() const { return !m_mood; }
    QString title() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emojiField() const { return m_emoji; }
    KitActionButton* saveButton() const { return m_save; }
    KitActionButton* cancelButton() const { return m_cancel; }
    /// The mood as saved: the edited mood, or for a new one a mood with an empty id.
    std::optional<DiaryMood> result() const { return m_result; }

    /// The rules above; accepts the dialog when they hold.
    void save();

    /// What Save makes of the texts, or nothing when the dialog has to stay open.
    static std::optional<DiaryMood> savedMood(const std::optional<DiaryMood>& mood, const QString& name,
                                              const QString& emoji, const QString& builtInLabel);

protected:
    int preferredCardWidth() const override;
    void showEvent(QShowEvent* event) override;

private:
    std::optional<DiaryMood> m_mood;
    std::optional<DiaryMood> m_result;
    QLabel* m_title = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_emoji = nullptr;
    KitActionButton* m_cancel = nullptr;
    KitActionButton* m_save = nullptr;
};

/// Opens MoodDialog over the window of context and returns at once. Finishes with the saved mood,
/// or nothing when the dialog was cancelled or dismissed; nothing is answered once context is gone.
QFuture<std::optional<DiaryMood>> showMoodDialog(QWidget* context, const std::optional<DiaryMood>& mood);
