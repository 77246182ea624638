/*
 * Shows a screen's title as a centred caption, either inside the navigation shell or on a bare
 * page. The title is kept as a function, not as text, so that a locale change can evaluate it
 * again.
 */
#include "features/diary/presentation/pages/placeholder_screen.h"

#include "app/localization/app_strings.h"
#include "features/diary/presentation/views/diary_shell.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(ProviderContainer& container, const QString& name, ShellFrame frame)
    : m_frame(std::move(frame))
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("placeholder-caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_shell = new DiaryShell(container, this);
    m_shell->setShowTitle(m_frame.showTitle);
    // Insets that are not given are not passed on, so the shell keeps its own.
    if (m_frame.compactInsets) {
        m_shell->setCompactInsets(*m_frame.compactInsets);
    }
    if (m_frame.wideInsets) {
        m_shell->setWideInsets(*m_frame.wideInsets);
    }
    m_shell->setChild(m_caption);
    layout->addWidget(m_shell);
    updateTexts();
}

// Leaves the shell pointer null, which updateTexts checks before it sets a shell title.
PlaceholderScreen::PlaceholderScreen(const QString& name, TitleOf title)
    : m_frame{std::move(title)}
{
    setObjectName(name);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("placeholder-caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_caption);
    updateTexts();
}

void PlaceholderScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}

void PlaceholderScreen::updateTexts()
{
    // The title function must be set: calling an empty std::function throws
    // std::bad_function_call.
    const QString title = m_frame.title(AppStrings(locale()));
    m_caption->setText(title);
    if (m_shell) {
        m_shell->setTitle(title);
    }
}
