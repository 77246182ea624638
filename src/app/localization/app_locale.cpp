#include "app/localization/app_locale.h"

#include "app/localization/app_language_storage.h"
#include "app/localization/localized_strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

const Provider<AppLocale> appLocaleProvider("appLocaleProvider", [](ProviderContainer& container) {
    return std::make_shared<AppLocale>(container);
});

AppLocale::AppLocale(ProviderContainer& container, SystemLocale systemLocale, QObject* parent)
    : QObject(parent)
    , m_languageController(container.read(appLanguageProvider))
    , m_systemLocale(std::move(systemLocale))
{
    // The language holder is never replaced (a reset reloads it in place), so following its
    // change signal is enough; the container need not recreate this object.
    connect(m_languageController.get(), &AsyncStateHolderBase::changed, this, &AppLocale::scheduleAnnouncement);
    m_announced = language();
}

AppLocale::~AppLocale()
{
    if (m_translatorInstalled) {
        QCoreApplication::removeTranslator(m_translator);
    }
}

AppLanguage AppLocale::language() const
{
    return resolveAppLanguage(m_languageController->state());
}

std::optional<QLocale> AppLocale::forcedLocale() const
{
    switch (language()) {
    case AppLanguage::english:
        return QLocale(QLocale::English);
    case AppLanguage::chinese:
        return QLocale(QLocale::Chinese);
    case AppLanguage::system:
        break;
    }
    return std::nullopt;
}

QLocale AppLocale::effectiveLocale() const
{
    const std::optional<QLocale> forced = forcedLocale();
    return LocalizedStrings::resolveLocale(forced ? forced : m_systemLocale());
}

void AppLocale::scheduleAnnouncement()
{
    if (m_announcementPending) {
        return;
    }
    m_announcementPending = true;
    QMetaObject::invokeMethod(this, &AppLocale::announce, Qt::QueuedConnection);
}

void AppLocale::announce()
{
    m_announcementPending = false;
    const AppLanguage current = language();
    if (current == m_announced) {
        return;
    }
    m_announced = current;
    Q_EMIT changed();
}

void AppLocale::applyToolkitTexts()
{
    const bool chinese = LocalizedStrings(effectiveLocale()).isChinese();
    if (chinese == m_translatorInstalled) {
        return;
    }
    if (!chinese) {
        QCoreApplication::removeTranslator(m_translator);
        m_translatorInstalled = false;
        return;
    }
    // Without the catalogue the standard controls stay in English; the app's own texts are
    // unaffected, so there is nothing to report.
    if (loadToolkitTranslator()) {
        m_translatorInstalled = QCoreApplication::installTranslator(m_translator);
    }
}

bool AppLocale::loadToolkitTranslator()
{
    if (m_translator) {
        return !m_translator->isEmpty();
    }
    m_translator = new QTranslator(this);
    const QString catalogue = QStringLiteral("qtbase_zh_CN");
    // Qt's own folder on a development machine; a deployed Windows build carries the
    // catalogues in "translations" next to the executable.
    const QStringList folders{
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
    };
    for (const QString& folder : folders) {
        if (m_translator->load(catalogue, folder)) {
            return true;
        }
    }
    return false;
}
