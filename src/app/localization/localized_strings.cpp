#include "app/localization/localized_strings.h"

LocalizedStrings::LocalizedStrings(const QLocale& locale)
    : m_locale(resolveLocale(locale))
    , m_chinese(m_locale.language() == QLocale::Chinese)
{
}

QLocale LocalizedStrings::resolveLocale(const std::optional<QLocale>& locale)
{
    // Only the language code decides; regions and scripts (zh_TW, zh_Hans_CN) all mean Chinese.
    if (locale && QLocale::languageToCode(locale->language()) == u"zh") {
        return QLocale(QLocale::Chinese);
    }
    return QLocale(QLocale::English);
}
