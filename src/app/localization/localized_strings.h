#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

/// What every set of texts shares: the language, resolved once from a locale. The app-wide texts
/// (AppStrings) and each screen's texts derive from it, so a locale reads as the same language
/// everywhere. Like its derived classes, a small value made afresh for each use.
class LocalizedStrings {
public:
    /// Texts for the language of the locale: Chinese for language code "zh", else English.
    explicit LocalizedStrings(const QLocale& locale);

    /// "zh" when the locale's language code is "zh"; "en" for every other language and when
    /// no locale is given.
    static QLocale resolveLocale(const std::optional<QLocale>& locale);

    /// The resolved locale ("en" or "zh") these strings were made for.
    const QLocale& locale() const { return m_locale; }
    bool isChinese() const { return m_chinese; }

protected:
    QString pick(QStringView english, QStringView chinese) const { return (m_chinese ? chinese : english).toString(); }

private:
    QLocale m_locale;
    bool m_chinese = false;
};
