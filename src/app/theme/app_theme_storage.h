#pragma once

#include "app/theme/theme_preset.h"
#include "core/state/provider_container.h"

#include <memory>

class DocumentsFolder;

/// "theme_settings.json": the chosen preset under "theme". Runs on the storage worker.
class AppThemeStorage final {
public:
    explicit AppThemeStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    /// The stored preset; daylight when the file, the member or a known id is missing.
    DiaryThemePreset read() const;
    void write(DiaryThemePreset preset) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

extern const Provider<AppThemeStorage> appThemeStorageProvider;
