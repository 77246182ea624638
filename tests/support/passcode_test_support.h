#pragma once

#include "features/diary/presentation/views/passcode_dialog.h"
#include "features/diary/services/password_settings.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace testing {

/// Where the passcode settings of the environment are stored.
inline QString passcodeFile(const TestEnvironment& env)
{
    return QDir(env.dataRoot()).filePath(QStringLiteral("settings/password_settings.json"));
}

/// Stores a passcode the way the settings page does, as the state a start would find.
inline void storePasscode(const TestEnvironment& env, const QString& passcode)
{
    const PasswordHashData hashed = hashPassword(passcode);
    PasswordSettingsStorage(env.documents()).write(PasswordSettingsState{true, hashed.salt, hashed.hash});
}

/// Puts a folder where the passcode file belongs, so that reading it fails.
inline bool blockPasscodeFile(const TestEnvironment& env)
{
    QFile::remove(passcodeFile(env));
    return QDir().mkpath(passcodeFile(env));
}

/// Turns the settings folder into a file, so that writing any setting fails.
inline bool blockSettingsFolder(const TestEnvironment& env)
{
    const QString settings = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
    if (!QDir(settings).removeRecursively()) {
        return false;
    }
    writeFile(settings, "in the way");
    return true;
}

/// The passcode dialog on screen, if any.
inline PasscodeDialog* shownPasscodeDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<PasscodeDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace testing
