#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The language setting: follow the operating system, or force English or Chinese.
enum class AppLanguage { system, english, chinese };

/// All members in declaration order (the order screens offer them).
const QList<AppLanguage>& allAppLanguages();
/// The stored id: the member's name.
QString appLanguageId(AppLanguage language);
/// The member whose stored id equals the text exactly, or nothing.
std::optional<AppLanguage> appLanguageFromId(const QString& id);
