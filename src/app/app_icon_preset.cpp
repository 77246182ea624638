/*
 * Turns presets and modes into their stored ids and back. The reverse lookups have no table of
 * their own: they walk the full member list and compare the text with what the forward function
 * gives. A new member therefore has to be in both the list and the forward function to be found
 * again.
 */
#include "app/app_icon_preset.h"

const QList<AppIconPreset>& allAppIconPresets()
{
    static const QList<AppIconPreset> presets{
        AppIconPreset::orbital,      AppIconPreset::sunrise,   AppIconPreset::neonPulse,
        AppIconPreset::terminalCore, AppIconPreset::navigator,
    };
    return presets;
}

QString appIconPresetId(AppIconPreset preset)
{
    // orbital leaves the switch for the final return, which also answers for a value outside the
    // enum.
    switch (preset) {
    case AppIconPreset::sunrise:
        return QStringLiteral("sunrise");
    case AppIconPreset::neonPulse:
        return QStringLiteral("neonPulse");
    case AppIconPreset::terminalCore:
        return QStringLiteral("terminalCore");
    case AppIconPreset::navigator:
        return QStringLiteral("navigator");
    case AppIconPreset::orbital:
        break;
    }
    return QStringLiteral("orbital");
}

std::optional<AppIconPreset> appIconPresetFromId(const QString& id)
{
    for (AppIconPreset preset : allAppIconPresets()) {
        if (appIconPresetId(preset) == id) {
            return preset;
        }
    }
    return std::nullopt;
}

const QList<AppIconMode>& allAppIconModes()
{
    static const QList<AppIconMode> modes{AppIconMode::preset, AppIconMode::custom};
    return modes;
}

QString appIconModeId(AppIconMode mode)
{
    return mode == AppIconMode::custom ? QStringLiteral("custom") : QStringLiteral("preset");
}

std::optional<AppIconMode> appIconModeFromId(const QString& id)
{
    for (AppIconMode mode : allAppIconModes()) {
        if (appIconModeId(mode) == id) {
            return mode;
        }
    }
    return std::nullopt;
}
