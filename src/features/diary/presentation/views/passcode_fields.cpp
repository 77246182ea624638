/*
 * Provides the passcode input with its eye button and the label that shows a passcode error. The
 * field switches between hidden and plain text through setTextVisible(), which also keeps the
 * input hints and the icon in line. The label is visible only while it has text. Both fetch the
 * applied theme's colours themselves and do so again when a style, palette or font change arrives.
 */
#include "features/diary/presentation/views/passcode_fields.h"

#include "app/icons/material_icons.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"

#include <QAction>
#include <QEvent>

namespace {

bool isThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

} // namespace

// PasswordDialogField

PasswordDialogField::PasswordDialogField(QWidget* parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // A passcode is no text to complete, correct or capitalise.
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The action starts with an empty icon; updateVisibilityIcon() at the end of the constructor
    // supplies the first one.
    m_visibility = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_visibility->setObjectName(QStringLiteral("passcode-visibility-action"));
    connect(m_visibility, &QAction::triggered, this, [this] { setTextVisible(!isTextVisible()); });
    if (QWidget* button = visibilityButton()) {
        button->setObjectName(QStringLiteral("passcode-visibility-toggle"));
        button->setCursor(Qt::PointingHandCursor);
    }
    updateVisibilityIcon();
}

// Finds the button QLineEdit made for the action. The action is associated with the line edit too,
// so the field itself has to be skipped. Null if there is no such button.
QWidget* PasswordDialogField::visibilityButton() const
{
    for (QObject* object : m_visibility->associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(object); widget && widget != this) {
            return widget;
        }
    }
    return nullptr;
}

void PasswordDialogField::setTextVisible(bool visible)
{
    if (visible == isTextVisible()) {
        return;
    }
    // Switching to Normal makes QLineEdit drop its password hints, so the ones to keep must be
    // added after this call, not before. ImhHiddenText is left to the echo mode, since plain text
    // is not hidden.
    setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // Plain text or not, the passcode is never offered to suggestions.
    setInputMethodHints(inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    updateVisibilityIcon();
}

void PasswordDialogField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The icon is made with the theme's colour in it, so a new theme needs a new icon.
    if (isThemeChange(event->type())) {
        updateVisibilityIcon();
    }
}

void PasswordDialogField::updateVisibilityIcon()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const QColor color = theme.components.textField.icon;
    // The icon shows what a click will do, not the present state: visible text gets the
    // crossed-out eye.
    const QString name = isTextVisible() ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
    m_visibility->setIcon(materialQIcon(name, color, colorAt(color, 0.38), eyeIconSize, devicePixelRatioF()));
    m_visibility->setProperty("iconName", name);
}

// PasscodeErrorLabel

PasscodeErrorLabel::PasscodeErrorLabel(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
    // Error texts can include the message of an exception; as plain text, characters such as < are
    // shown and not read as markup.
    setTextFormat(Qt::PlainText);
    setVisible(false);
    applyTheme();
}

// An empty text hides the label, so a layout gives it no space; this is how callers clear an
// error.
void PasscodeErrorLabel::setError(const QString& text)
{
    setText(text);
    setVisible(!text.isEmpty());
}

void PasscodeErrorLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (isThemeChange(event->type())) {
        applyTheme();
    }
}

void PasscodeErrorLabel::applyTheme()
{
    // Set directly rather than through a style sheet role: the error colour is not a text role's.
    // Both setters ignore a value equal to the current one, so the change events they send end here.
    const DiaryTheme& theme = appliedDiaryTheme();
    // Starts from the current palette, so only the text colour is replaced.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.error);
    setPalette(palette);
    setFont(theme.text.bodyMedium.font(QWidget::font()));
}
