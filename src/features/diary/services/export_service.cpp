#include "features/diary/services/export_service.h"

#include "app/localization/app_strings.h"
#include "core/errors/app_exception.h"
#include "core/storage/file_copy.h"
#include "features/diary/services/export_file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

const Provider<DiaryExportService> diaryExportServiceProvider("diaryExportServiceProvider", [](ProviderContainer&) {
    return std::make_shared<DiaryExportService>();
});

namespace {

QString displayTitle(const DiaryEntry& entry, const AppStrings& strings)
{
    const QString title = entry.title.trimmed();
    return title.isEmpty() ? strings.untitledEntry() : title;
}

/// Lines joined the way both texts are written: every line ends with a line feed.
class TextBuilder {
public:
    void line(const QString& text = QString()) { m_text += text + u'\n'; }
    /// The whole text without white space at its end.
    QString finish() const
    {
        qsizetype end = m_text.size();
        while (end > 0 && m_text.at(end - 1).isSpace()) {
            --end;
        }
        return m_text.left(end);
    }

private:
    QString m_text;
};

QList<ExportedMediaFile> ofType(const QList<ExportedMediaFile>& media, MediaType type)
{
    QList<ExportedMediaFile> result;
    for (const ExportedMediaFile& file : media) {
        if (file.media.type == type) {
            result.append(file);
        }
    }
    return result;
}

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, file.errorString()));
    }
}

} // namespace

QString DiaryExportService::buildDirectoryName(const DiaryEntry& entry, const AppStrings& strings)
{
    QString name = exportNames::sanitizeFileName(displayTitle(entry, strings)).replace(u' ', u'_');
    if (name.isEmpty()) {
        name = QStringLiteral("entry");
    }
    if (name.size() > 48) {
        name.truncate(48);
    }
    return strings.formatDay(entry.createdAt) + u'_' + name;
}

QList<ExportedMediaFile> DiaryExportService::copyMediaFiles(const QString& exportFolder, const QList<DiaryMedia>& media)
{
    QList<ExportedMediaFile> copied;
    QSet<QString> used;
    const QDir folder(exportFolder);
    for (const DiaryMedia& item : media) {
        const QFileInfo source(item.path);
        if (!source.isFile()) {
            continue;
        }
        const QString subfolder = QStringLiteral("media/") + mediaFolderName(item.type);
        if (!QDir().mkpath(folder.filePath(subfolder))) {
            throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(folder.filePath(subfolder)));
        }
        const QString name = exportNames::uniqueFileName(source.fileName(), used, subfolder);
        const QString relativePath = subfolder + u'/' + name;
        copyFileContents(item.path, folder.filePath(relativePath));
        used.insert(relativePath);
        copied.append(ExportedMediaFile{item, name, relativePath});
    }
    return copied;
}

QString DiaryExportService::buildMarkdown(const DiaryEntry& entry, const AppStrings& s,
                                          const QList<ExportedMediaFile>& media)
{
    TextBuilder text;
    text.line(QStringLiteral("# ") + displayTitle(entry, s));
    text.line();
    text.line(QStringLiteral("- ") + s.createdAtLabel() + QStringLiteral(": ") + s.formatDateTime(entry.createdAt));
    text.line(QStringLiteral("- ") + s.mood() + QStringLiteral(": ") + entry.mood.emoji + u' ' +
              s.moodLabel(entry.mood));
    const std::optional<QString> location = nonBlank(entry.location);
    text.line(QStringLiteral("- ") + s.locationLabel() + QStringLiteral(": ") + location.value_or(s.notProvided()));
    text.line(QStringLiteral("- ") + s.tagsLabel() + QStringLiteral(": ") +
              (entry.tags.isEmpty() ? s.noTagsValue() : entry.tags.join(QStringLiteral(", "))));
    text.line();
    text.line(QStringLiteral("## ") + s.contentSectionTitle());
    text.line();
    const QString content = entry.content.trimmed();
    text.line(content.isEmpty() ? s.emptyContentValue() : content);

    if (entry.aiAnalysis && !entry.aiAnalysis->isEmpty()) {
        const DiaryEntryAiAnalysis& ai = *entry.aiAnalysis;
        text.line();
        text.line();
        text.line(QStringLiteral("## ") + s.diaryAiToolsTitle());
        text.line();
        if (const auto overview = nonBlank(ai.overviewText)) {
            text.line(QStringLiteral("### ") + s.aiSummaryLabel());
            text.line();
            text.line(*overview);
            text.line();
        }
        if (!ai.suggestedTags.isEmpty()) {
            text.line(QStringLiteral("### ") + s.aiSuggestedTagsLabel());
            text.line();
            text.line(ai.suggestedTags.join(QStringLiteral(", ")));
            text.line();
        }
        if (const auto support = nonBlank(ai.emotionalSupportText)) {
            text.line(QStringLiteral("### ") + s.emotionalCompanionSectionTitle());
            text.line();
            text.line(*support);
            text.line();
        }
        if (const auto tips = nonBlank(ai.questionSuggestionText)) {
            text.line(QStringLiteral("### ") + s.problemSuggestionSectionTitle());
            text.line();
            text.line(*tips);
        }
    }

    const auto section = [&](MediaType type, const QString& title, const auto& itemLine) {
        const QList<ExportedMediaFile> files = ofType(media, type);
        if (files.isEmpty()) {
            return;
        }
        text.line();
        text.line();
        text.line(QStringLiteral("## ") + title);
        text.line();
        for (const ExportedMediaFile& file : files) {
            text.line(itemLine(file));
        }
    };
    section(MediaType::image, s.imagesSectionTitle(), [](const ExportedMediaFile& file) -> QString {
        return QStringLiteral("![") + file.fileName + QStringLiteral("](") + file.relativePath + u')';
    });
    const auto link = [&s](const ExportedMediaFile& file) -> QString {
        return QStringLiteral("- [") + s.mediaLabel(file.media, file.fileName) + QStringLiteral("](") +
               file.relativePath + u')';
    };
    section(MediaType::audio, s.audioSectionTitle(), link);
    section(MediaType::video, s.videoSectionTitle(), link);
    return text.finish();
}

QString DiaryExportService::buildPlainText(const DiaryEntry& entry, const AppStrings& s,
                                           const QList<ExportedMediaFile>& media)
{
    TextBuilder text;
    text.line(displayTitle(entry, s));
    text.line();
    text.line(s.createdAtLabel() + QStringLiteral(": ") + s.formatDateTime(entry.createdAt));
    text.line(s.mood() + QStringLiteral(": ") + entry.mood.emoji + u' ' + s.moodLabel(entry.mood));
    text.line(s.locationLabel() + QStringLiteral(": ") + nonBlank(entry.location).value_or(s.notProvided()));
    text.line(s.tagsLabel() + QStringLiteral(": ") +
              (entry.tags.isEmpty() ? s.noTagsValue() : entry.tags.join(QStringLiteral(", "))));
    text.line();
    text.line(s.contentSectionTitle() + u':');
    const QString content = entry.content.trimmed();
    text.line(content.isEmpty() ? s.emptyContentValue() : content);

    if (entry.aiAnalysis && !entry.aiAnalysis->isEmpty()) {
        const DiaryEntryAiAnalysis& ai = *entry.aiAnalysis;
        text.line();
        text.line(s.diaryAiToolsTitle() + u':');
        if (const auto overview = nonBlank(ai.overviewText)) {
            text.line(s.aiSummaryLabel() + u':');
            text.line(*overview);
            text.line();
        }
        if (!ai.suggestedTags.isEmpty()) {
            text.line(s.aiSuggestedTagsLabel() + QStringLiteral(": ") + ai.suggestedTags.join(QStringLiteral(", ")));
            text.line();
        }
        if (const auto support = nonBlank(ai.emotionalSupportText)) {
            text.line(s.emotionalCompanionSectionTitle() + u':');
            text.line(*support);
            text.line();
        }
        if (const auto tips = nonBlank(ai.questionSuggestionText)) {
            text.line(s.problemSuggestionSectionTitle() + u':');
            text.line(*tips);
        }
    }

    const auto section = [&](MediaType type, const QString& title) {
        const QList<ExportedMediaFile> files = ofType(media, type);
        if (files.isEmpty()) {
            return;
        }
        text.line();
        text.line();
        text.line(title + u':');
        for (const ExportedMediaFile& file : files) {
            text.line(QStringLiteral("- ") + file.relativePath);
        }
    };
    section(MediaType::image, s.imagesSectionTitle());
    section(MediaType::audio, s.audioSectionTitle());
    section(MediaType::video, s.videoSectionTitle());
    return text.finish();
}

DiaryExportResult DiaryExportService::exportEntry(const QString& targetFolder, const DiaryEntry& entry,
                                                  const AppStrings& strings) const
{
    if (!QDir().mkpath(targetFolder)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(targetFolder));
    }
    const QString folder = exportNames::createUniqueDirectory(targetFolder, buildDirectoryName(entry, strings));
    const QList<ExportedMediaFile> media = copyMediaFiles(folder, entry.media);
    writeText(QDir(folder).filePath(QStringLiteral("entry.md")), buildMarkdown(entry, strings, media));
    writeText(QDir(folder).filePath(QStringLiteral("entry.txt")), buildPlainText(entry, strings, media));
    return DiaryExportResult{folder};
}
