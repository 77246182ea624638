#pragma once

#include "app/localization/localized_strings.h"

/// The texts of the passcode dialog (set or change) and of the startup lock screen.
class PasscodeStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString changePasscodeAction() const;
    QString confirmPasscodeLabel() const;
    QString currentPasscodeIncorrect() const;
    QString currentPasscodeLabel() const;
    QString newPasscodeLabel() const;
    QString passcodeCannotBeEmpty() const;
    QString passcodeHint() const;
    QString passcodeMismatch() const;
    QString setPasscodeAction() const;
    QString unlockAction() const;
    QString unlockAppHint() const;
    QString unlockAppTitle() const;
    QString unlockFailed() const;
};
