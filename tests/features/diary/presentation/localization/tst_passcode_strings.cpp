/*
 * Checks the fixed English and Chinese wording of PasscodeStrings. The table is the single source
 * for the slots: one pair compares texts row by row, and the last slot looks at the language of
 * the table as a whole.
 */
#include "features/diary/presentation/localization/passcode_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<PasscodeStrings> allFixedTexts[] = {
    {"confirmPasscodeLabel", &PasscodeStrings::confirmPasscodeLabel, u"Confirm password", u"确认密码"},
    {"currentPasscodeIncorrect", &PasscodeStrings::currentPasscodeIncorrect, u"Current password is incorrect.",
     u"当前密码不正确。"},
    {"currentPasscodeLabel", &PasscodeStrings::currentPasscodeLabel, u"Current password", u"当前密码"},
    {"newPasscodeLabel", &PasscodeStrings::newPasscodeLabel, u"New password", u"新密码"},
    {"passcodeCannotBeEmpty", &PasscodeStrings::passcodeCannotBeEmpty, u"Password cannot be empty.", u"密码不能为空。"},
    {"passcodeHint", &PasscodeStrings::passcodeHint, u"Enter password", u"输入密码"},
    {"passcodeMismatch", &PasscodeStrings::passcodeMismatch, u"The two passwords do not match.",
     u"两次输入的密码不一致。"},
    {"unlockAction", &PasscodeStrings::unlockAction, u"Unlock", u"解锁"},
    {"unlockAppHint", &PasscodeStrings::unlockAppHint, u"Enter your password to continue.", u"请输入密码以继续。"},
    {"unlockAppTitle", &PasscodeStrings::unlockAppTitle, u"Unlock diary", u"解锁日记"},
    {"unlockFailed", &PasscodeStrings::unlockFailed, u"Incorrect password. Please try again.", u"密码错误，请重试。"},
    {"changePasscodeAction", &PasscodeStrings::changePasscodeAction, u"Change password", u"修改密码"},
    {"setPasscodeAction", &PasscodeStrings::setPasscodeAction, u"Set password", u"设置密码"},
};

} // namespace

// Q_OBJECT in a .cpp file is why the .moc include must stay at the end: it brings in the
// meta-object code through which Qt Test finds the private slots.
class TestPasscodeStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    // Takes the table again because a row made by the _data slot has to be matched with its
    // entry's member pointer and wordings.
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }
};

// Runs the slots under a QCoreApplication, which is enough for comparing strings and needs no
// display.
QTEST_GUILESS_MAIN(TestPasscodeStrings)
#include "tst_passcode_strings.moc"
