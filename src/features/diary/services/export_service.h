#pragma once

#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <QList>
#include <QString>

class AppStrings;

struct DiaryExportResult {
    QString directoryPath;
};

/// One attachment copied into an export folder.
struct ExportedMediaFile {
    DiaryMedia media;
    QString fileName;
    QString relativePath; ///< relative to the export folder, with forward slashes
};

/// Writes one entry into a new folder: entry.md, entry.txt and copies of its media, with the
/// labels of the interface language. Synchronous; runs on the storage worker.
class DiaryExportService final {
public:
    DiaryExportResult exportEntry(const QString& targetFolder, const DiaryEntry& entry,
                                  const AppStrings& strings) const;

    /// "{yyyy-MM-dd}_{title}", the title sanitized, spaces as "_", at most 48 characters.
    static QString buildDirectoryName(const DiaryEntry& entry, const AppStrings& strings);
    static QString buildMarkdown(const DiaryEntry& entry, const AppStrings& strings,
                                 const QList<ExportedMediaFile>& media);
    static QString buildPlainText(const DiaryEntry& entry, const AppStrings& strings,
                                  const QList<ExportedMediaFile>& media);
    /// Copies the attachments that exist into media/images, media/audio and media/video.
    static QList<ExportedMediaFile> copyMediaFiles(const QString& exportFolder, const QList<DiaryMedia>& media);
};

extern const Provider<DiaryExportService> diaryExportServiceProvider;
