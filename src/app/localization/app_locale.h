#pragma once

#include "app/localization/app_language.h"
#include "core/state/provider_container.h"

#include <QLocale>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppLanguageController;
class QTranslator;

/// The locale the app forces, derived from the language setting: none for "follow the system"
/// (also while the setting loads or after it failed to load), "en" for English, "zh" for Chinese.
/// The values are read live from the language setting; changed() is announced once per turn of
/// the event loop, so a failed save (new value, error, previous value in one go) does not make
/// the window switch back and forth. The root applies effectiveLocale() to the window tree and
/// calls applyToolkitTexts() whenever changed() fires.
class AppLocale final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppLocale)

public:
    using SystemLocale = std::function<QLocale()>;

    /// systemLocale tells the operating system's locale; tests pass a fixed one.
    explicit AppLocale(ProviderContainer& container, SystemLocale systemLocale = &QLocale::system,
                       QObject* parent = nullptr);
    ~AppLocale() override;

    /// The language setting in effect (system while loading or after a failed load).
    AppLanguage language() const;
    std::optional<QLocale> forcedLocale() const;
    /// "en" or "zh": the forced locale, or else the system's, resolved by LocalizedStrings.
    QLocale effectiveLocale() const;

    /// Installs Qt's own Chinese texts for standard controls (dialog buttons, pickers, context
    /// menus) while the effective locale is Chinese, and removes them otherwise.
    void applyToolkitTexts();
    bool toolkitTextsInstalled() const { return m_translatorInstalled; }

Q_SIGNALS:
    /// The forced locale differs from the one last announced.
    void changed();

private:
    void scheduleAnnouncement();
    void announce();
    bool loadToolkitTranslator();

    std::shared_ptr<AppLanguageController> m_languageController;
    SystemLocale m_systemLocale;
    AppLanguage m_announced = AppLanguage::system;
    bool m_announcementPending = false;
    QTranslator* m_translator = nullptr;
    bool m_translatorInstalled = false;
};

extern const Provider<AppLocale> appLocaleProvider;
