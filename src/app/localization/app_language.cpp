/*
 * Lists the language choices and converts each to and from its text id.
 */
#include "app/localization/app_language.h"

const QList<AppLanguage>& allAppLanguages()
{
    static const QList<AppLanguage> languages{AppLanguage::system, AppLanguage::english, AppLanguage::chinese};
    return languages;
}

QString appLanguageId(AppLanguage language)
{
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("english");
    case AppLanguage::chinese:
        return QStringLiteral("chinese");
    case AppLanguage::system:
        break;
    }
    // Reached by system through the break above.
    return QStringLiteral("system");
}

std::optional<AppLanguage> appLanguageFromId(const QString& id)
{
    // Searching through appLanguageId keeps both directions in agreement, but a member absent from
    // allAppLanguages would not be found.
    for (AppLanguage language : allAppLanguages()) {
        if (appLanguageId(language) == id) {
            return language;
        }
    }
    return std::nullopt;
}
