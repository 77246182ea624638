/*
 * Collects a new passcode, and in change mode the current one, and saves it through the password
 * settings controller. The constructor builds the fields and joins the submit button and the Enter
 * key to submit(), which checks the input, marks the dialog busy and starts the save. The
 * continuation then either accepts the dialog or shows the failure and makes it usable again.
 * m_busy holds off a second submit and closing by reject() in the meantime. The container is kept
 * by reference and must outlive the dialog.
 */
#include "features/diary/presentation/views/passcode_dialog.h"

#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/theme/diary_style.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/passcode_strings.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/services/password_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PasscodeDialog::PasscodeDialog(ProviderContainer& container, bool isChange, QWidget* parent)
    : KitDialog(parent)
    , m_container(container)
    , m_isChange(isChange)
{
    setObjectName(QStringLiteral("passcode-dialog"));
    card()->setObjectName(QStringLiteral("passcode-dialog-card"));
    const PasscodeStrings strings(locale());
    const QString title = isChange ? strings.changePasscodeAction() : strings.setPasscodeAction();
    setWindowTitle(title);

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    m_title = new QLabel(title, card());
    m_title->setObjectName(QStringLiteral("passcode-dialog-title"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_title, DiaryTextRole::titleLarge);
    column->addWidget(m_title);
    column->addSpacing(16);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(12);
    // m_current stays null in set mode, so the code below has to check it before use.
    if (isChange) {
        m_current = addField(QStringLiteral("settings-passcode-current"), strings.currentPasscodeLabel());
        fields->addWidget(m_current);
    }
    m_new = addField(QStringLiteral("settings-passcode-new"), strings.newPasscodeLabel());
    fields->addWidget(m_new);
    m_confirm = addField(QStringLiteral("settings-passcode-confirm"), strings.confirmPasscodeLabel());
    fields->addWidget(m_confirm);
    column->addLayout(fields);

    m_error = new PasscodeErrorLabel(card());
    m_error->setObjectName(QStringLiteral("settings-passcode-error"));
    // The space above the error belongs to the label itself, so it disappears with the label while
    // there is no error.
    m_error->setContentsMargins(0, 12, 0, 0);
    column->addWidget(m_error);
    column->addSpacing(padding);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new KitActionButton(AppStrings(locale()).cancelAction(), KitActionButtonVariant::plain, card());
    m_cancel->setObjectName(QStringLiteral("settings-passcode-dialog-cancel"));
    m_cancel->setOnPressed([this] { reject(); });
    actions->addWidget(m_cancel);
    m_submit = new KitActionButton(title, KitActionButtonVariant::plain, card());
    m_submit->setObjectName(QStringLiteral("settings-passcode-dialog-submit"));
    m_submit->setSpinnerInPlaceOfLabel(true);
    m_submit->setOnPressed([this] { submit(); });
    actions->addWidget(m_submit);
    column->addLayout(actions);

    // Enter moves on from the current and the new passcode, and submits from the confirmation.
    if (m_current) {
        connect(m_current, &QLineEdit::returnPressed, m_new, [this] { m_new->setFocus(Qt::TabFocusReason); });
    }
    connect(m_new, &QLineEdit::returnPressed, m_confirm, [this] { m_confirm->setFocus(Qt::TabFocusReason); });
    // Enter calls submit() directly, past the button, so disabling the button alone would not
    // prevent a second save.
    connect(m_confirm, &QLineEdit::returnPressed, this, &PasscodeDialog::submit);

    coverParentWindow();
}

PasswordDialogField* PasscodeDialog::addField(const QString& objectName, const QString& label)
{
    auto* field = new PasswordDialogField(card());
    field->setObjectName(objectName);
    field->setPlaceholderText(label + u" · " + PasscodeStrings(locale()).passcodeHint());
    // Typing in a field removes the last error. This is connected before the constructor creates
    // m_error, so no text may be set on a field until then.
    connect(field, &QLineEdit::textChanged, this, &PasscodeDialog::clearErrorIfNeeded);
    return field;
}

QString PasscodeDialog::title() const
{
    return m_title->text();
}

QString PasscodeDialog::errorText() const
{
    return m_error->error();
}

// Validates, then saves. The texts are copied first, so typing during the save, when the fields
// stay editable, does not change what is stored.
void PasscodeDialog::submit()
{
    if (m_busy) {
        return;
    }
    const PasscodeStrings strings(locale());
    // Taken exactly as typed: spaces around a passcode are part of it.
    const QString current = m_current ? m_current->text() : QString();
    const QString passcode = m_new->text();
    const QString confirmation = m_confirm->text();
    // This comes before the comparison because two empty fields match each other and would pass
    // it. The current passcode is checked only in change mode, where its field exists.
    if (!isValidPassword(passcode) || !isValidPassword(confirmation) || (m_isChange && !isValidPassword(current))) {
        m_error->setError(strings.passcodeCannotBeEmpty());
        return;
    }
    if (passcode != confirmation) {
        m_error->setError(strings.passcodeMismatch());
        return;
    }
    // Set before the save starts, so that another Enter finds the dialog busy.
    setBusy(true);
    m_error->setError({});

    auto controller = m_container.read(passwordSettingsControllerProvider);
    QFuture<void> saved =
        m_isChange ? controller->changePassword(current, passcode) : controller->setPassword(passcode);
    // Both outcomes end here, and each path has to clear the busy state; otherwise the actions
    // stay disabled and reject() keeps refusing.
    continueOn(this, saved, [this](QFuture<void> done) {
        try {
            // Throws if the save failed, which leads to the handlers below. A
            // PasswordSettingsException is reported as a wrong current passcode, any other
            // AppException as a failed save with its own text.
            takeResult(done);
        } catch (const PasswordSettingsException&) {
            setBusy(false);
            m_error->setError(PasscodeStrings(locale()).currentPasscodeIncorrect());
            return;
        } catch (const AppException& error) {
            setBusy(false);
            m_error->setError(AppStrings(locale()).passcodeSaveFailed(error.toString()));
            return;
        }
        // Whoever just set the passcode is not locked out of the running app; it takes effect at
        // the next start.
        m_container.read(startupUnlockSessionControllerProvider)->keepUnlocked();
        setBusy(false);
        accept();
    });
}

// Disabling the cancel button does not stop Escape, so the busy check has to be here as well.
void PasscodeDialog::reject()
{
    // Not while saving: the answer would say "cancelled" of a passcode that is being stored.
    if (m_busy) {
        return;
    }
    KitDialog::reject();
}

int PasscodeDialog::preferredCardWidth() const
{
    return preferredWidth;
}

// Puts the cursor in the first field there is: the current passcode in change mode, the new one
// otherwise.
void PasscodeDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    (m_current ? m_current : m_new)->setFocus(Qt::OtherFocusReason);
}

// Keeps the flag and the look of both actions in step; change m_busy only through here. The fields
// are left as they are.
void PasscodeDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setLoading(busy);
    m_cancel->setEnabled(!busy);
}

void PasscodeDialog::clearErrorIfNeeded()
{
    // Runs on each edit, so the label is touched only when it shows something.
    if (!m_error->error().isEmpty()) {
        m_error->setError({});
    }
}

QFuture<bool> showPasscodeDialog(ProviderContainer& container, QWidget* context, bool isChange)
{
    // The dialog belongs to the whole window around context rather than to that widget; a null
    // context gives it no parent.
    return openModalDialog(new PasscodeDialog(container, isChange, context ? context->window() : nullptr));
}
