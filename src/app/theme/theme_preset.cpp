/*
 * Lists the presets and converts each to its id and back; the way back walks the list and compares
 * ids, so the strings are written in one place.
 */
#include "app/theme/theme_preset.h"

const QList<DiaryThemePreset>& allThemePresets()
{
    static const QList<DiaryThemePreset> presets{
        DiaryThemePreset::daylight,  DiaryThemePreset::girlPink, DiaryThemePreset::barbieShockPink,
        DiaryThemePreset::kidPink,   DiaryThemePreset::happyBoy, DiaryThemePreset::night,
        DiaryThemePreset::cyberpunk, DiaryThemePreset::hacker,   DiaryThemePreset::spaceLines,
    };
    return presets;
}

QString themePresetId(DiaryThemePreset preset)
{
    // Without a default label, compilers can warn about a member that has no case. daylight leaves
    // the switch and shares the last return with values outside the enum.
    switch (preset) {
    case DiaryThemePreset::girlPink:
        return QStringLiteral("girlPink");
    case DiaryThemePreset::barbieShockPink:
        return QStringLiteral("barbieShockPink");
    case DiaryThemePreset::kidPink:
        return QStringLiteral("kidPink");
    case DiaryThemePreset::happyBoy:
        return QStringLiteral("happyBoy");
    case DiaryThemePreset::night:
        return QStringLiteral("night");
    case DiaryThemePreset::cyberpunk:
        return QStringLiteral("cyberpunk");
    case DiaryThemePreset::hacker:
        return QStringLiteral("hacker");
    case DiaryThemePreset::spaceLines:
        return QStringLiteral("spaceLines");
    case DiaryThemePreset::daylight:
        break;
    }
    return QStringLiteral("daylight");
}

// A preset left out of allThemePresets() would not be found here, even if themePresetId() names
// it.
std::optional<DiaryThemePreset> themePresetFromId(const QString& id)
{
    for (DiaryThemePreset preset : allThemePresets()) {
        if (themePresetId(preset) == id) {
            return preset;
        }
    }
    return std::nullopt;
}
