/*
 * Holds the wording for setting, changing and entering the startup password. Each method passes an
 * English and a Chinese literal to pick(); which message applies is decided by the caller. The
 * identifiers say passcode, but the visible texts say "password" and "密码", as the matching texts
 * in SettingsStrings do, so new wording should keep to that term.
 */
#include "features/diary/presentation/localization/passcode_strings.h"

QString PasscodeStrings::changePasscodeAction() const
{
    return pick(u"Change password", u"修改密码");
}

QString PasscodeStrings::confirmPasscodeLabel() const
{
    return pick(u"Confirm password", u"确认密码");
}

// Concerns the old password asked for during a change; a wrong entry when unlocking has its own
// text in unlockFailed().
QString PasscodeStrings::currentPasscodeIncorrect() const
{
    return pick(u"Current password is incorrect.", u"当前密码不正确。");
}

QString PasscodeStrings::currentPasscodeLabel() const
{
    return pick(u"Current password", u"当前密码");
}

QString PasscodeStrings::newPasscodeLabel() const
{
    return pick(u"New password", u"新密码");
}

QString PasscodeStrings::passcodeCannotBeEmpty() const
{
    return pick(u"Password cannot be empty.", u"密码不能为空。");
}

QString PasscodeStrings::passcodeHint() const
{
    return pick(u"Enter password", u"输入密码");
}

QString PasscodeStrings::passcodeMismatch() const
{
    return pick(u"The two passwords do not match.", u"两次输入的密码不一致。");
}

QString PasscodeStrings::setPasscodeAction() const
{
    return pick(u"Set password", u"设置密码");
}

QString PasscodeStrings::unlockAction() const
{
    return pick(u"Unlock", u"解锁");
}

QString PasscodeStrings::unlockAppHint() const
{
    return pick(u"Enter your password to continue.", u"请输入密码以继续。");
}

QString PasscodeStrings::unlockAppTitle() const
{
    return pick(u"Unlock diary", u"解锁日记");
}

QString PasscodeStrings::unlockFailed() const
{
    return pick(u"Incorrect password. Please try again.", u"密码错误，请重试。");
}
