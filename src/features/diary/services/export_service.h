#pragma once

#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

struct DiaryExportResult {
    QString directoryPath;
};

/// One attachment copied into an export folder.
struct ExportedMediaFile {
    DiaryMedia media;
    QString fileName;
    QString relativePath; ///< relative to the export folder, with forward slashes
};

/// The words and date formats an exported entry is written with, all in one language. The
/// caller makes them from the interface's texts; the service knows no language of its own.
struct DiaryExportLabels {
    QLocale locale;         ///< formats the dates with the two patterns below
    QString dayFormat;      ///< the creation day in the folder name ("yyyy-MM-dd")
    QString dateTimeFormat; ///< the creation time in the files ("yyyy-MM-dd HH:mm")
    QString untitledEntry;  ///< the title of an entry whose own title is blank

    // Field names, and what stands for a missing value
    QString createdAt;
    QString mood;
    QString location;
    QString notProvided; ///< a blank location
    QString tags;
    QString noTags;

    // Section titles
    QString content;
    QString emptyContent; ///< blank content
    QString aiTools;
    QString aiSummary;
    QString aiSuggestedTags;
    QString emotionalCompanion;
    QString problemSuggestion;
    QString images;
    QString audio;
    QString video;

    /// The names of the built-in moods by id. A mood is written with its own trimmed label,
    /// else the name found here, else its id.
    QHash<QString, QString> defaultMoodLabels;
    /// Audio and video links read "{kind}[ {duration}]{mediaSeparator}{file name}".
    QString audioKind;
    QString videoKind;
    QString mediaSeparator;
};

/// Writes one entry into a new folder: entry.md, entry.txt and copies of its media, with the
/// labels it is given. Synchronous; runs on the storage worker.
class DiaryExportService final {
public:
    DiaryExportResult exportEntry(const QString& targetFolder, const DiaryEntry& entry,
                                  const DiaryExportLabels& labels) const;

    /// "{yyyy-MM-dd}_{title}", the title sanitized, spaces as "_", at most 48 characters.
    static QString buildDirectoryName(const DiaryEntry& entry, const DiaryExportLabels& labels);
    static QString buildMarkdown(const DiaryEntry& entry, const DiaryExportLabels& labels,
                                 const QList<ExportedMediaFile>& media);
    static QString buildPlainText(const DiaryEntry& entry, const DiaryExportLabels& labels,
                                  const QList<ExportedMediaFile>& media);
    /// Copies the attachments that exist into media/images, media/audio and media/video.
    static QList<ExportedMediaFile> copyMediaFiles(const QString& exportFolder, const QList<DiaryMedia>& media);
};

extern const Provider<DiaryExportService> diaryExportServiceProvider;
