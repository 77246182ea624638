#pragma once

#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"

#include <QString>

#include <memory>
#include <optional>

class DocumentsFolder;

using OptionalText = std::optional<QString>;

/// "app_settings.json": the user's name for the app under "app_display_name"; the file is
/// deleted when the name is unset. Runs on the storage worker.
class AppDisplayNameStorage final {
public:
    explicit AppDisplayNameStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    /// The stored name, trimmed; nothing when missing or blank.
    OptionalText read() const;
    /// Stores the trimmed name; nothing or a blank name deletes the file.
    void write(const OptionalText& name) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

/// The user's name for the app, if any.
class AppDisplayNameController final : public SettingsController<OptionalText> {
public:
    explicit AppDisplayNameController(ProviderContainer& container);

    QFuture<void> save(const QString& name);
    QFuture<void> reset();

protected:
    QFuture<OptionalText> build() override;

private:
    QFuture<void> store(OptionalText name);

    ProviderContainer& m_container;
};

/// The default display name, used when the user has not named the app.
QString defaultAppDisplayName();
/// The stored name when one is loaded, else the default "日记".
QString resolveAppDisplayName(const AsyncValue<OptionalText>& state);

extern const Provider<AppDisplayNameStorage> appDisplayNameStorageProvider;
extern const Provider<AppDisplayNameController> appDisplayNameControllerProvider;
