/*
 * Restyles the application whenever the preset in effect changes. ApplicationThemeSync listens to
 * the theme controller, resolves its state to a preset and passes that preset's theme to
 * applyDiaryTheme(), which updates the style, palette and style sheet. The installed style holds
 * the applied theme, and the applied...() functions read it back from there.
 */
#include "app/theme/application_theme.h"

#include "app/theme/app_theme_controller.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"

#include <QApplication>
#include <QStyle>

namespace {

/// The installed application style, also when a style sheet wraps it.
DiaryProxyStyle* installedDiaryStyle()
{
    QStyle* style = QApplication::style();
    if (auto* diaryStyle = qobject_cast<DiaryProxyStyle*>(style)) {
        return diaryStyle;
    }
    // With an application style sheet set, style() returns Qt's wrapper, which holds the original
    // style as its direct child.
    return style ? style->findChild<DiaryProxyStyle*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void applyDiaryTheme(const DiaryTheme& theme)
{
    if (DiaryProxyStyle* style = installedDiaryStyle()) {
        // The installed style only gets a new theme pointer; the font below is set just once, at
        // installation.
        style->setTheme(theme);
    } else {
        // Installing a style resets the palette, so it goes first.
        QApplication::setStyle(new DiaryProxyStyle(theme));
        QFont font = QApplication::font();
        font.setPixelSize(theme.text.bodyMedium.pixelSize);
        QApplication::setFont(font);
    }
    QApplication::setPalette(diaryPalette(theme));
    qApp->setStyleSheet(diaryStyleSheet(theme));
}

const DiaryTheme& appliedDiaryTheme()
{
    if (const DiaryProxyStyle* style = installedDiaryStyle()) {
        return style->theme();
    }
    return buildDiaryTheme(DiaryThemePreset::daylight);
}

DiaryThemePreset appliedThemePreset()
{
    // The presets' themes are built once, so the applied one is recognised by its address.
    const DiaryTheme* applied = &appliedDiaryTheme();
    for (DiaryThemePreset preset : allThemePresets()) {
        if (applied == &buildDiaryTheme(preset)) {
            return preset;
        }
    }
    return DiaryThemePreset::daylight;
}

const Provider<ApplicationThemeSync>
    applicationThemeProvider("applicationThemeProvider", [](ProviderContainer& container) {
        return std::make_shared<ApplicationThemeSync>(container);
    });

ApplicationThemeSync::ApplicationThemeSync(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_controller(container.read(appThemeControllerProvider))
{
    connect(m_controller.get(), &AsyncStateHolderBase::changed, this, &ApplicationThemeSync::sync);
    sync();
}

void ApplicationThemeSync::sync()
{
    const DiaryThemePreset preset = resolveThemePreset(m_controller->state());
    // An empty m_applied equals no preset, so the first sync applies a theme even for daylight. A
    // later change that resolves to the same preset, such as a load that ends in daylight, stops
    // here and restyles nothing.
    if (m_applied == preset) {
        return;
    }
    // Recorded before styling, so code that runs during the restyle already gets the new preset
    // from appliedPreset().
    m_applied = preset;
    applyDiaryTheme(buildDiaryTheme(preset));
    Q_EMIT themeApplied(preset);
}

DiaryThemePreset currentThemePreset(ProviderContainer& container)
{
    return container.read(applicationThemeProvider)->appliedPreset();
}

const DiaryTheme& currentDiaryTheme(ProviderContainer& container)
{
    return buildDiaryTheme(currentThemePreset(container));
}
