#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The five drawn app icons, in declaration order (the order screens offer them).
enum class AppIconPreset { orbital, sunrise, neonPulse, terminalCore, navigator };

/// Whether the app icon is one of the drawn presets or an image the user picked.
enum class AppIconMode { preset, custom };

const QList<AppIconPreset>& allAppIconPresets();
/// The stored id: the member's name ("orbital", "sunrise", ...).
QString appIconPresetId(AppIconPreset preset);
/// The member whose stored id equals the text exactly (case-sensitive), or nothing.
std::optional<AppIconPreset> appIconPresetFromId(const QString& id);

const QList<AppIconMode>& allAppIconModes();
/// The stored name: "preset" or "custom".
QString appIconModeId(AppIconMode mode);
std::optional<AppIconMode> appIconModeFromId(const QString& id);
