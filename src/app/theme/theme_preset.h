#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The nine theme presets, in declaration order (the order screens offer them).
enum class DiaryThemePreset {
    daylight,
    girlPink,
    barbieShockPink,
    kidPink,
    happyBoy,
    night,
    cyberpunk,
    hacker,
    spaceLines
};

const QList<DiaryThemePreset>& allThemePresets();
/// The stored id: the member's name ("daylight", "girlPink", ...).
QString themePresetId(DiaryThemePreset preset);
/// The member whose stored id equals the text exactly (case-sensitive), or nothing.
std::optional<DiaryThemePreset> themePresetFromId(const QString& id);
