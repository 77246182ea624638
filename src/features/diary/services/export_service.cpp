/*
 * Turns one diary entry into a folder that can be read without the app. exportEntry makes the
 * folder, copies the media into it, then builds and writes a Markdown and a plain text version of
 * the entry. The copies come first because both texts name the media by the relative paths that
 * copyMediaFiles returns. The service keeps no state: entry, labels and the list of copies are
 * handed from step to step. An AppException after the folder was made removes it again and goes on
 * to the caller.
 */
#include "features/diary/services/export_service.h"

#include "core/errors/app_exception.h"
#include "core/storage/file_bytes.h"
#include "core/storage/file_copy.h"
#include "core/storage/tree_removal.h"
#include "features/diary/services/export_file_names.h"
#include "features/diary/services/export_log.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

const Provider<DiaryExportService> diaryExportServiceProvider("diaryExportServiceProvider", [](ProviderContainer&) {
    return std::make_shared<DiaryExportService>();
});

namespace {

// A title of white space only counts as missing; " Lake " is written as "Lake".
QString displayTitle(const DiaryEntry& entry, const DiaryExportLabels& labels)
{
    const QString title = entry.title.trimmed();
    return title.isEmpty() ? labels.untitledEntry : title;
}

QString moodName(const DiaryMood& mood, const DiaryExportLabels& labels)
{
    const QString label = mood.label.trimmed();
    // The id serves as key and as default value, so an unknown mood still gets a word instead of
    // an empty string.
    return label.isEmpty() ? labels.defaultMoodLabels.value(mood.id, mood.id) : label;
}

QString createdTime(const DiaryEntry& entry, const DiaryExportLabels& labels)
{
    return labels.locale.toString(entry.createdAt, labels.dateTimeFormat);
}

/// "Audio 00:12: clip.m4a"; only audio and video files are linked with a label.
QString mediaLinkLabel(const ExportedMediaFile& file, const DiaryExportLabels& labels)
{
    // Any type but video gets the audio word, so an image must not be passed in.
    QString kind = file.media.type == MediaType::video ? labels.videoKind : labels.audioKind;
    const std::optional<QString>& duration = file.media.durationLabel;
    // A blank duration is left out like a missing one; otherwise its spaces would stand before the
    // separator.
    if (duration && !duration->trimmed().isEmpty()) {
        kind += u' ' + *duration;
    }
    return kind + labels.mediaSeparator + file.fileName;
}

/// A link's text with its brackets escaped, so a name like "[draft] walk.m4a" ends the text
/// where it should.
QString markdownLinkText(QString text)
{
    // "[draft] walk.m4a" becomes "\[draft\] walk.m4a".
    return text.replace(u'[', QStringLiteral("\\[")).replace(u']', QStringLiteral("\\]"));
}

/// A link destination as Markdown readers follow it: a path with spaces or parentheses (common in
/// camera and screenshot names) goes between angle brackets; any other path stays as it is.
/// Exported names never hold '<', '>' or line breaks.
QString markdownDestination(const QString& path)
{
    // "media/images/a (2).jpg" needs the angle brackets, since its space would end a bare
    // destination; "media/images/a.jpg" does not.
    const bool plain =
        std::none_of(path.cbegin(), path.cend(), [](QChar c) { return c == u'(' || c == u')' || c.isSpace(); });
    return plain ? path : u'<' + path + u'>';
}

/// Lines joined the way both texts are written: every line ends with a line feed.
class TextBuilder {
public:
    void line(const QString& text = QString()) { m_text += text + u'\n'; }
    /// The whole text without white space at its end.
    QString finish() const
    {
        // Cuts the blank lines that the last section may have left, and with them the final line
        // feed. A text of white space only ends up empty.
        qsizetype end = m_text.size();
        while (end > 0 && m_text.at(end - 1).isSpace()) {
            --end;
        }
        return m_text.left(end);
    }

private:
    QString m_text;
};

// Keeps the order of the list, so the attachments of a type appear in the order the entry has
// them.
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

// Folds "missing" and "only white space" into one case, so callers need a single test before they
// write a heading or a fallback. Any other text comes back trimmed.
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
    fileBytes::write(path, text.toUtf8());
}

} // namespace

QString DiaryExportService::buildDirectoryName(const DiaryEntry& entry, const DiaryExportLabels& labels)
{
    // Sanitizing comes before the underscores, while runs of spaces can still be collapsed: "Lake:
    // day 1" first becomes "Lake day 1", then "Lake_day_1". The other way round, the colon would
    // leave a doubled underscore.
    QString name = exportNames::sanitizeFileName(displayTitle(entry, labels)).replace(u' ', u'_');
    // A cut may leave a dot at the end, which Windows would drop from the folder's name.
    name = exportNames::sanitizeFileName(exportNames::truncateWhole(name, 48));
    if (name.isEmpty()) {
        name = QStringLiteral("entry");
    }
    // The limit of 48 UTF-16 units covers the title part alone; the day and its underscore come on
    // top. The day is added after sanitizing, so dayFormat has to yield characters that a folder
    // name may hold.
    return labels.locale.toString(entry.createdAt, labels.dayFormat) + u'_' + name;
}

QList<ExportedMediaFile> DiaryExportService::copyMediaFiles(const QString& exportFolder, const QList<DiaryMedia>& media)
{
    QList<ExportedMediaFile> copied;
    // Relative paths handed out so far. Two images called walk.jpg become walk.jpg and walk_2.jpg,
    // while an audio file of the same name would keep it, being in another subfolder. Names are
    // checked against this set and not against the disk, so exportFolder is expected to be new.
    QSet<QString> used;
    const QDir folder(exportFolder);
    for (const DiaryMedia& item : media) {
        const QFileInfo source(item.path);
        // An attachment whose file is gone, or whose path names a folder, is left out without an
        // error. The result can therefore be shorter than the entry's media list, and the texts
        // mention only what was copied.
        if (!source.isFile()) {
            continue;
        }
        const QString subfolder = QStringLiteral("media/") + mediaFolderName(item.type);
        // Made on demand, so a type without files leaves no empty folder behind; mkpath also
        // succeeds when the folder is there already.
        if (!QDir().mkpath(folder.filePath(subfolder))) {
            throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(folder.filePath(subfolder)));
        }
        const QString name = exportNames::uniqueFileName(source.fileName(), used, subfolder);
        const QString relativePath = subfolder + u'/' + name;
        copyFileContents(item.path, folder.filePath(relativePath));
        used.insert(relativePath);
        // The item still holds the path of the source file. Links in the exported texts must use
        // relativePath, which stays right when the folder is moved.
        copied.append(ExportedMediaFile{item, name, relativePath});
    }
    return copied;
}

// Builds the text from its arguments alone and reads no file. The media must be the list that
// copyMediaFiles returned, as their links are taken from it.
QString DiaryExportService::buildMarkdown(const DiaryEntry& entry, const DiaryExportLabels& labels,
                                          const QList<ExportedMediaFile>& media)
{
    TextBuilder text;
    text.line(QStringLiteral("# ") + displayTitle(entry, labels));
    text.line();
    text.line(QStringLiteral("- ") + labels.createdAt + QStringLiteral(": ") + createdTime(entry, labels));
    text.line(QStringLiteral("- ") + labels.mood + QStringLiteral(": ") + entry.mood.emoji + u' ' +
              moodName(entry.mood, labels));
    const std::optional<QString> location = nonBlank(entry.location);
    text.line(QStringLiteral("- ") + labels.location + QStringLiteral(": ") + location.value_or(labels.notProvided));
    text.line(QStringLiteral("- ") + labels.tags + QStringLiteral(": ") +
              (entry.tags.isEmpty() ? labels.noTags : entry.tags.join(QStringLiteral(", "))));
    text.line();
    text.line(QStringLiteral("## ") + labels.content);
    text.line();
    // The content goes in unescaped, so Markdown typed in the entry keeps its effect.
    const QString content = entry.content.trimmed();
    text.line(content.isEmpty() ? labels.emptyContent : content);

    // Without an analysis the heading is left out as well. Its parts are independent of each
    // other: each gets a subheading only when it has something to show.
    if (entry.aiAnalysis && !entry.aiAnalysis->isEmpty()) {
        const DiaryEntryAiAnalysis& ai = *entry.aiAnalysis;
        text.line();
        text.line();
        text.line(QStringLiteral("## ") + labels.aiTools);
        text.line();
        if (const auto overview = nonBlank(ai.overviewText)) {
            text.line(QStringLiteral("### ") + labels.aiSummary);
            text.line();
            text.line(*overview);
            text.line();
        }
        if (!ai.suggestedTags.isEmpty()) {
            text.line(QStringLiteral("### ") + labels.aiSuggestedTags);
            text.line();
            text.line(ai.suggestedTags.join(QStringLiteral(", ")));
            text.line();
        }
        if (const auto support = nonBlank(ai.emotionalSupportText)) {
            text.line(QStringLiteral("### ") + labels.emotionalCompanion);
            text.line();
            text.line(*support);
            text.line();
        }
        // No blank line follows this last part, because a media section opens with two of its own
        // and finish() trims the end.
        if (const auto tips = nonBlank(ai.questionSuggestionText)) {
            text.line(QStringLiteral("### ") + labels.problemSuggestion);
            text.line();
            text.line(*tips);
        }
    }

    // Writes nothing for a type without copies. The line format is passed in because images are
    // embedded while audio and video are linked.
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
    // walk.jpg gives "![walk.jpg](media/images/walk.jpg)". The stated return type turns the joined
    // pieces into a QString at once; with Qt's string builder a deduced type could refer to
    // temporaries that are already gone.
    section(MediaType::image, labels.images, [](const ExportedMediaFile& file) -> QString {
        return QStringLiteral("![") + markdownLinkText(file.fileName) + QStringLiteral("](") +
               markdownDestination(file.relativePath) + u')';
    });
    const auto link = [&labels](const ExportedMediaFile& file) -> QString {
        return QStringLiteral("- [") + markdownLinkText(mediaLinkLabel(file, labels)) + QStringLiteral("](") +
               markdownDestination(file.relativePath) + u')';
    };
    section(MediaType::audio, labels.audio, link);
    section(MediaType::video, labels.video, link);
    return text.finish();
}

// Follows the same order and the same fallbacks as buildMarkdown, with "label:" in place of
// headings. A field added to one of the two has to be added to the other to keep both files alike.
QString DiaryExportService::buildPlainText(const DiaryEntry& entry, const DiaryExportLabels& labels,
                                           const QList<ExportedMediaFile>& media)
{
    TextBuilder text;
    text.line(displayTitle(entry, labels));
    text.line();
    text.line(labels.createdAt + QStringLiteral(": ") + createdTime(entry, labels));
    text.line(labels.mood + QStringLiteral(": ") + entry.mood.emoji + u' ' + moodName(entry.mood, labels));
    text.line(labels.location + QStringLiteral(": ") + nonBlank(entry.location).value_or(labels.notProvided));
    text.line(labels.tags + QStringLiteral(": ") +
              (entry.tags.isEmpty() ? labels.noTags : entry.tags.join(QStringLiteral(", "))));
    text.line();
    text.line(labels.content + u':');
    const QString content = entry.content.trimmed();
    text.line(content.isEmpty() ? labels.emptyContent : content);

    if (entry.aiAnalysis && !entry.aiAnalysis->isEmpty()) {
        const DiaryEntryAiAnalysis& ai = *entry.aiAnalysis;
        text.line();
        text.line(labels.aiTools + u':');
        if (const auto overview = nonBlank(ai.overviewText)) {
            text.line(labels.aiSummary + u':');
            text.line(*overview);
            text.line();
        }
        if (!ai.suggestedTags.isEmpty()) {
            text.line(labels.aiSuggestedTags + QStringLiteral(": ") + ai.suggestedTags.join(QStringLiteral(", ")));
            text.line();
        }
        if (const auto support = nonBlank(ai.emotionalSupportText)) {
            text.line(labels.emotionalCompanion + u':');
            text.line(*support);
            text.line();
        }
        if (const auto tips = nonBlank(ai.questionSuggestionText)) {
            text.line(labels.problemSuggestion + u':');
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
            // Plain text has no links, so the path itself is shown, without the kind and duration
            // that the Markdown labels carry.
            text.line(QStringLiteral("- ") + file.relativePath);
        }
    };
    section(MediaType::image, labels.images);
    section(MediaType::audio, labels.audio);
    section(MediaType::video, labels.video);
    return text.finish();
}

DiaryExportResult DiaryExportService::exportEntry(const QString& targetFolder, const DiaryEntry& entry,
                                                  const DiaryExportLabels& labels) const
{
    // Done outside the try block: at this point nothing has been made that would have to be
    // removed.
    if (!QDir().mkpath(targetFolder)) {
        qCWarning(lcExport).noquote() << "Cannot create" << targetFolder;
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(targetFolder));
    }
    // Needed outside the try block too, as the handler takes this name out of the log message.
    const QString name = buildDirectoryName(entry, labels);
    qCDebug(lcExport).noquote() << "Exporting entry" << entry.id << "with" << entry.media.size() << "media files into"
                                << targetFolder;
    // Stays empty until the folder exists, which tells the handler whether there is anything to
    // remove.
    QString folder;
    try {
        folder = exportNames::createUniqueDirectory(targetFolder, name);
        const QList<ExportedMediaFile> media = copyMediaFiles(folder, entry.media);
        writeText(QDir(folder).filePath(QStringLiteral("entry.md")), buildMarkdown(entry, labels, media));
        writeText(QDir(folder).filePath(QStringLiteral("entry.txt")), buildPlainText(entry, labels, media));
        qCDebug(lcExport).noquote() << "Exported entry" << entry.id << "with" << media.size() << "media files";
        return DiaryExportResult{folder};
    } catch (const AppException& error) {
        // The folder was made by this export: a half-written one is no export and goes again.
        if (!folder.isEmpty()) {
            removeTree(folder);
        }
        // The entry's folder is named after its title, which never goes into the log.
        qCWarning(lcExport).noquote() << "Exporting entry" << entry.id << "failed:"
                                      << QString(error.message()).replace(name, QStringLiteral("<entry folder>"));
        // The caller gets the original exception with the folder's name still in its message; only
        // the logged copy has it replaced. A numbered folder is covered too, since "name (2)"
        // contains the name.
        throw;
    }
}
