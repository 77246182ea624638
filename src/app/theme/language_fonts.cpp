#include "app/theme/language_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

QStringList platformFamilies()
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("PingFang SC"), QStringLiteral("Hiragino Sans GB")};
#else
    return {};
#endif
}

const QStringList& knownSimplifiedChineseFamilies()
{
    // The platform's own Chinese interface font first, then the common free faces.
    static const QStringList families =
        platformFamilies() + QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                                         QStringLiteral("Source Han Sans SC"), QStringLiteral("Source Han Sans CN"),
                                         QStringLiteral("WenQuanYi Micro Hei")};
    return families;
}

} // namespace

QStringList simplifiedChineseFamilies()
{
    QStringList installed;
    for (const QString& family : knownSimplifiedChineseFamilies()) {
        if (QFontDatabase::hasFamily(family)) {
            installed.append(family);
        }
    }
    return installed;
}

QFont fontForLanguage(const QFont& base, bool chinese)
{
    QStringList families = base.families();
    if (families.isEmpty()) {
        families.append(base.family());
    }
    families.removeIf([](const QString& family) { return knownSimplifiedChineseFamilies().contains(family); });
    if (chinese) {
        const QStringList installed = simplifiedChineseFamilies();
        if (!installed.isEmpty()) {
            // A generic name ("Sans Serif") is no family of its own: followed by a real one, it
            // would be passed over and Latin text drawn in the Chinese face. Name the face it
            // stands for instead.
            for (QString& family : families) {
                if (!QFontDatabase::hasFamily(family)) {
                    family = QFontInfo(QFont(family)).family();
                }
            }
            families.append(installed.first());
        }
    }
    QFont font(base);
    font.setFamilies(families);
    return font;
}

void applyLanguageFont(bool chinese)
{
    const QFont current = QApplication::font();
    const QFont font = fontForLanguage(current, chinese);
    if (font.families() != current.families()) {
        QApplication::setFont(font);
    }
}
