#pragma once

#include <QLabel>
#include <QLineEdit>

class QAction;

/// A single-line passcode field. Its text shows as "•" unless the eye button at its end has
/// switched it to plain text; the button shows a crossed eye while the text is visible. The text
/// is marked sensitive: no suggestions, no predictive text, no automatic capitals. The lock
/// screen and the passcode dialog both use it.
class PasswordDialogField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordDialogField)

public:
    static constexpr int eyeIconSize = 20;

    explicit PasswordDialogField(QWidget* parent = nullptr);

    bool isTextVisible() const { return echoMode() == QLineEdit::Normal; }
    void setTextVisible(bool visible);
    /// The eye button's action; its button is named "passcode-visibility-toggle".
    QAction* visibilityAction() const { return m_visibility; }
    /// The eye button itself.
    QWidget* visibilityButton() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateVisibilityIcon();

    QAction* m_visibility = nullptr;
};

/// An error line in the theme's error colour and the medium body type, wrapped; hidden while it
/// has no text.
class PasscodeErrorLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasscodeErrorLabel)

public:
    explicit PasscodeErrorLabel(QWidget* parent = nullptr);

    void setError(const QString& text);
    QString error() const { return text(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();
};
