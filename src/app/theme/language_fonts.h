#pragma once

#include <QFont>
#include <QStringList>

// Han characters are shared by Chinese, Japanese and Korean, with different glyph forms. Qt's
// font fallback picks whichever CJK face fontconfig (or the platform) names first, which on an
// English system is often the Japanese one, so Chinese text shows Japanese forms. Naming the
// Simplified Chinese face after the interface family makes Chinese text use it.

/// The installed Simplified Chinese interface faces, best first: "Noto Sans CJK SC" and its kin
/// on Linux, the platform's own Chinese interface font on Windows and macOS. Empty when none is
/// installed.
QStringList simplifiedChineseFamilies();

/// base with its families followed by the first Simplified Chinese face when chinese is true,
/// or without any such face otherwise. Size, weight and the other settings stay.
QFont fontForLanguage(const QFont& base, bool chinese);

/// Applies fontForLanguage to the application font, which every widget inherits.
void applyLanguageFont(bool chinese);
