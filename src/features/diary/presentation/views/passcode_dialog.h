#pragma once

#include "app/kit/kit_dialog.h"

#include <QFuture>

class KitActionButton;
class PasscodeErrorLabel;
class PasswordDialogField;
class ProviderContainer;
class QLabel;

/// The dialog in which the settings page sets a first passcode (isChange false) or changes the
/// one there is (isChange true). Change mode asks for the current passcode ("settings-passcode-
/// current") first; both modes ask for the new one ("settings-passcode-new") and its
/// confirmation ("settings-passcode-confirm"). Enter moves on to the next field and, in the
/// confirmation, submits ("settings-passcode-dialog-submit", the default action).
///
/// Submitting checks that no field is blank and that the confirmation matches, then saves
/// through the passcode settings; while that runs both actions are disabled and the submit
/// action shows an activity indicator. On success the running app stays unlocked and the dialog
/// is accepted; on failure it stays open with every field as typed and the failure in its error
/// line. Cancel or Escape rejects it (not while saving).
class PasscodeDialog final : public KitDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasscodeDialog)

public:
    static constexpr int preferredWidth = 420;

    PasscodeDialog(ProviderContainer& container, bool isChange, QWidget* parent = nullptr);

    bool isChange() const { return m_isChange; }
    /// Null in set mode.
    PasswordDialogField* currentField() const { return m_current; }
    PasswordDialogField* newField() const { return m_new; }
    PasswordDialogField* confirmField() const { return m_confirm; }
    KitActionButton* submitButton() const { return m_submit; }
    KitActionButton* cancelButton() const { return m_cancel; }
    QString title() const;
    /// The error shown now, empty for none.
    QString errorText() const;
    bool isBusy() const { return m_busy; }

    void submit();

public Q_SLOTS:
    void reject() override;

protected:
    int preferredCardWidth() const override;
    void showEvent(QShowEvent* event) override;

private:
    PasswordDialogField* addField(const QString& objectName, const QString& label);
    void setBusy(bool busy);
    void clearErrorIfNeeded();

    ProviderContainer& m_container;
    bool m_isChange;
    QLabel* m_title = nullptr;
    PasswordDialogField* m_current = nullptr;
    PasswordDialogField* m_new = nullptr;
    PasswordDialogField* m_confirm = nullptr;
    PasscodeErrorLabel* m_error = nullptr;
    KitActionButton* m_cancel = nullptr;
    KitActionButton* m_submit = nullptr;
    bool m_busy = false;
};

/// Opens PasscodeDialog over the window of context and returns at once (the dialog is modal for
/// the user, nothing waits in a nested loop). Finishes with true when a passcode was saved and
/// false when the dialog was cancelled or dismissed.
QFuture<bool> showPasscodeDialog(ProviderContainer& container, QWidget* context, bool isChange);
