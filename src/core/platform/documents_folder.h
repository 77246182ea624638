#pragma once

#include "core/state/provider_container.h"

#include <QString>

/// Where the user's Documents folder is. The data root lives inside it.
class DocumentsFolder {
public:
    virtual ~DocumentsFolder() = default;
    /// The folder's absolute path; throws AppException when the system cannot tell.
    virtual QString path() const = 0;
};

/// The folder the operating system reports (the Documents known folder on Windows,
/// XDG_DOCUMENTS_DIR or ~/Documents elsewhere).
class SystemDocumentsFolder final : public DocumentsFolder {
public:
    QString path() const override;
};

/// A fixed folder, for tests and for commands that work on another data root.
class FixedDocumentsFolder final : public DocumentsFolder {
public:
    explicit FixedDocumentsFolder(QString path)
        : m_path(std::move(path))
    {
    }
    QString path() const override { return m_path; }

private:
    QString m_path;
};

extern const Provider<DocumentsFolder> documentsFolderProvider;
