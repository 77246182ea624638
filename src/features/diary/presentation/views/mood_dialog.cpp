/*
 * Turns a typed name and emoji into a DiaryMood. Save and Enter both lead to save(), which hands
 * the texts to the static savedMood(): no value leaves the dialog open, a mood is put in m_result
 * and the dialog is accepted. showMoodDialog() makes a future of this and copies the result out
 * while the accepted signal runs, before the dialog is gone.
 */
#include "features/diary/presentation/views/mood_dialog.h"

#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/theme/diary_style.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/settings_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

// The mood given here decides the title and the prefilled texts. Strings are read from the locale
// once, and this class does not renew them while the dialog is open.
MoodDialog::MoodDialog(const std::optional<DiaryMood>& mood, QWidget* parent)
    : KitDialog(parent)
    , m_mood(mood)
{
    setObjectName(QStringLiteral("mood-dialog"));
    card()->setObjectName(QStringLiteral("mood-dialog-card"));
    const SettingsStrings strings(locale());
    const QString title = mood ? strings.editMood() : strings.addMood();
    setWindowTitle(title);

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    m_title = new QLabel(title, card());
    m_title->setObjectName(QStringLiteral("mood-dialog-title"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_title, DiaryTextRole::titleLarge);
    column->addWidget(m_title);
    column->addSpacing(16);

    // The fields have no labels beside them, so label and hint share the placeholder and disappear
    // once something is typed.
    const QString separator = QStringLiteral(" · ");
    m_name = new QLineEdit(card());
    m_name->setObjectName(QStringLiteral("mood-dialog-name"));
    m_name->setPlaceholderText(strings.moodNameLabel() + separator + strings.moodNameHint());
    m_emoji = new QLineEdit(card());
    m_emoji->setObjectName(QStringLiteral("mood-dialog-emoji"));
    m_emoji->setPlaceholderText(strings.moodEmojiLabel() + separator + strings.moodEmojiHint());
    if (mood) {
        // The label as shown goes in, since mood->label can be empty for a built-in mood. If it is
        // left untouched and equals the built-in label, savedMood() makes it empty again.
        m_name->setText(DiaryRecordStrings(locale()).moodLabel(*mood));
        m_emoji->setText(mood->emoji);
    }
    column->addWidget(m_name);
    column->addSpacing(12);
    column->addWidget(m_emoji);
    column->addSpacing(padding);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new KitActionButton(AppStrings(locale()).cancelAction(), KitActionButtonVariant::plain, card());
    m_cancel->setObjectName(QStringLiteral("mood-dialog-cancel"));
    m_cancel->setOnPressed([this] { reject(); });
    actions->addWidget(m_cancel);
    m_save = new KitActionButton(strings.saveAction(), KitActionButtonVariant::plain, card());
    m_save->setObjectName(QStringLiteral("mood-dialog-save"));
    m_save->setOnPressed([this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);

    // Save is the default action: Enter in either field saves.
    connect(m_name, &QLineEdit::returnPressed, this, &MoodDialog::save);
    connect(m_emoji, &QLineEdit::returnPressed, this, &MoodDialog::save);

    coverParentWindow();
}

QString MoodDialog::title() const
{
    return m_title->text();
}

// Needs neither widgets nor locale, so the built-in label comes in as an argument. For a built-in
// mood labelled "Happy", the name " Happy " is stored as an empty label and "Glad" as "Glad"; an
// emoji of spaces gives nothing, whatever the name.
std::optional<DiaryMood> MoodDialog::savedMood(const std::optional<DiaryMood>& mood, const QString& name,
                                               const QString& emoji, const QString& builtInLabel)
{
    const QString label = name.trimmed();
    const QString symbol = emoji.trimmed();
    if (symbol.isEmpty()) {
        return std::nullopt;
    }
    if (!mood) {
        if (label.isEmpty()) {
            return std::nullopt;
        }
        // The empty id marks a mood that is not stored yet.
        return DiaryMood{QString(), symbol, label};
    }
    // An id that byId() does not know belongs to the user's own mood, which has no built-in label
    // to fall back on.
    if (!DiaryMood::byId(mood->id)) {
        if (label.isEmpty()) {
            return std::nullopt;
        }
        return mood->copyWith(symbol, label);
    }
    // A built-in mood left with its built-in name keeps no name of its own, so it goes on
    // following the interface language.
    return mood->copyWith(symbol, label == builtInLabel ? QString() : label);
}

void MoodDialog::save()
{
    // For a new mood this stays empty, and savedMood() returns before it would compare it.
    const QString builtIn = m_mood ? DiaryRecordStrings(locale()).defaultMoodLabel(m_mood->id) : QString();
    const std::optional<DiaryMood> saved = savedMood(m_mood, m_name->text(), m_emoji->text(), builtIn);
    if (!saved) {
        return;
    }
    // Set before accept(), because the accepted handler in showMoodDialog() reads result() at
    // once.
    m_result = saved;
    accept();
}

int MoodDialog::preferredCardWidth() const
{
    return preferredWidth;
}

void MoodDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    // Comes after the base class's handling, so that this choice of focus is made last.
    m_name->setFocus(Qt::OtherFocusReason);
}

QFuture<std::optional<DiaryMood>> showMoodDialog(QWidget* context, const std::optional<DiaryMood>& mood)
{
    auto* dialog = new MoodDialog(mood, context ? context->window() : nullptr);
    // The dialog deletes itself when it closes; its answer is kept here for the continuation.
    auto result = std::make_shared<std::optional<DiaryMood>>();
    // Both lambdas share ownership of the value, so it outlives the dialog. On cancel this handler
    // does not run and the value stays empty.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, result] { *result = dialog->result(); });
    return continueOn(context, openModalDialog(dialog), [result](QFuture<bool> accepted) {
        const bool ok = takeResult(accepted);
        return ok ? *result : std::optional<DiaryMood>();
    });
}
