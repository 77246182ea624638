#include "features/diary/services/diary_data_check.h"

#include "core/errors/app_exception.h"
#include "core/storage/data_root.h"
#include "core/storage/root_confinement.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_media_files.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/draft_recovery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

QString cleanPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

/// A free path for a file moved into lost_and_found: its own name, or name_2, name_3, ...
QString freeTarget(const QString& wanted)
{
    if (!QFileInfo::exists(wanted)) {
        return wanted;
    }
    const QFileInfo info(wanted);
    const QString suffix = info.completeSuffix().isEmpty() ? QString() : u'.' + info.completeSuffix();
    for (int counter = 2;; ++counter) {
        const QString candidate = info.dir().filePath(info.baseName() + QStringLiteral("_%1").arg(counter) + suffix);
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

#ifdef Q_OS_UNIX
/// The files below folder whose paths are no valid UTF-8 (written by another system or a
/// program that knows no encoding): Qt's listings leave them out, so the check looks with the
/// system's own calls. Links are not followed. Native paths.
QList<QByteArray> undecodableFiles(const QByteArray& folder)
{
    QList<QByteArray> found;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            found += undecodableFiles(path);
        } else if (!path.isValidUtf8()) {
            found.append(path);
        }
    }
    ::closedir(dir);
    return found;
}
#endif

} // namespace

bool DataCheckReport::isClean() const
{
    if (!unrepaired.isEmpty()) {
        return false;
    }
    for (const DataCheckProblem& problem : problems) {
        if (problem.kind != DataCheckProblem::Kind::unreferencedFile) {
            return false;
        }
        const bool wasMoved = std::any_of(moved.cbegin(), moved.cend(),
                                          [&](const DataCheckMove& move) { return move.from == problem.path; });
        if (!wasMoved) {
            return false;
        }
    }
    return true;
}

DiaryDataCheck::DiaryDataCheck(QString dataRootPath)
    : m_root(QDir::cleanPath(std::move(dataRootPath)))
{
}

QString DiaryDataCheck::lostAndFoundName()
{
    return QStringLiteral("lost_and_found");
}

QString DiaryDataCheck::kindName(DataCheckProblem::Kind kind)
{
    switch (kind) {
    case DataCheckProblem::Kind::missingFile:
        return QStringLiteral("missing_file");
    case DataCheckProblem::Kind::unreferencedFile:
        return QStringLiteral("unreferenced_file");
    case DataCheckProblem::Kind::misplacedFile:
        return QStringLiteral("misplaced_file");
    case DataCheckProblem::Kind::database:
        return QStringLiteral("database");
    case DataCheckProblem::Kind::importBackup:
        return QStringLiteral("import_backup");
    case DataCheckProblem::Kind::outsideFile:
        return QStringLiteral("outside_file");
    }
    return QString();
}

DataCheckReport DiaryDataCheck::run(DiaryDatabase& database, bool repair) const
{
    using Kind = DataCheckProblem::Kind;
    DataCheckReport report;

    // Without its database every file of the diary would look unreferenced (and a repair would
    // move them all away): the files are neither judged nor moved, and no empty database is made.
    if (const std::optional<QString> lost = DiarySnapshotStore::missingDatabaseProblem(m_root)) {
        report.problems.append(DataCheckProblem{Kind::database, QString(), QString(), QString(), *lost});
        return report;
    }

    QStringList integrity;
    try {
        integrity = database.integrityProblems();
    } catch (const AppException& error) {
        integrity = {error.message()};
    }
    for (const QString& problem : std::as_const(integrity)) {
        report.problems.append(DataCheckProblem{Kind::database, QString(), QString(), QString(), problem});
    }

    // Every file a row names, and whether each lies where its entry's state says.
    QList<DiaryEntry> entries;
    try {
        entries = database.listEntries() + database.listTrashedEntries();
    } catch (const AppException& error) {
        // A database that cannot even be listed: every file would look unreferenced, so the
        // files are neither judged nor moved.
        report.problems.append(DataCheckProblem{Kind::database, QString(), QString(), QString(), error.message()});
        return report;
    }
    report.entryCount = int(entries.size());
    const RootConfinement root(m_root);
    QSet<QString> named;
    for (const DiaryEntry& entry : std::as_const(entries)) {
        for (const DiaryMedia& media : entry.media) {
            const QString path = cleanPath(media.path);
            named.insert(path);
            if (!QFileInfo(path).isFile()) {
                report.problems.append(DataCheckProblem{Kind::missingFile, media.path, entry.id, media.id, QString()});
                continue;
            }
            if (!root.holds(path)) {
                report.problems.append(DataCheckProblem{Kind::outsideFile, media.path, entry.id, media.id,
                                                        QFileInfo(path).canonicalFilePath()});
                continue;
            }
            const QString folder =
                QDir(m_root).filePath(DiaryMediaFiles::relativeFolder(media.type, entry.trashedAt.has_value()));
            if (QFileInfo(path).absolutePath() != folder) {
                report.problems.append(DataCheckProblem{Kind::misplacedFile, media.path, entry.id, media.id, folder});
            }
        }
    }

    // The media of an unsaved draft are no row's yet, but they are not lost either: they stay
    // where they are for the draft to be saved or discarded.
    for (const QString& path : DraftRecoveryStorage::mediaPathsUnder(m_root)) {
        named.insert(cleanPath(path));
    }

    // Every file in the media folders that no row names.
    QStringList unreferenced;
    const QString mediaBase = QDir(m_root).filePath(QStringLiteral("user_data"));
    QDirIterator files(mediaBase, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = cleanPath(files.next());
        ++report.fileCount;
        if (!named.contains(path)) {
            unreferenced.append(path);
        }
    }
    unreferenced.sort();
    for (const QString& path : std::as_const(unreferenced)) {
        report.problems.append(DataCheckProblem{Kind::unreferencedFile, path, QString(), QString(), QString()});
    }
#ifdef Q_OS_UNIX
    // No row can name a file whose name Qt cannot read; it is shown with its undecodable bytes
    // replaced, and the repair moves it by its own bytes.
    const QList<QByteArray> undecodable = undecodableFiles(QFile::encodeName(mediaBase));
    for (const QByteArray& path : undecodable) {
        ++report.fileCount;
        report.problems.append(DataCheckProblem{Kind::unreferencedFile, QString::fromUtf8(path), QString(), QString(),
                                                QStringLiteral("the file's name is not valid UTF-8")});
    }
#endif

    // Backups of an earlier diary that an interrupted import had to keep.
    for (const QString& path : dataRoot::replacementLeftovers(m_root, dataRoot::replacementBackupInfix)) {
        report.problems.append(DataCheckProblem{Kind::importBackup, path, QString(), QString(), QString()});
    }

    if (repair) {
        const QDir lostAndFound(QDir(m_root).filePath(lostAndFoundName()));
#ifdef Q_OS_UNIX
        for (const QByteArray& path : undecodable) {
            // The name as shown, which is valid UTF-8: the bytes that were not are replaced.
            const QString shown = QString::fromUtf8(path);
            const QString target = freeTarget(lostAndFound.filePath(QDir(m_root).relativeFilePath(shown)));
            QString reason;
            if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                reason = QStringLiteral("Cannot create directory, path = '%1'").arg(QFileInfo(target).absolutePath());
            } else if (::rename(path.constData(), QFile::encodeName(target).constData()) != 0) {
                reason = QString::fromLocal8Bit(std::strerror(errno));
            }
            if (reason.isEmpty()) {
                report.moved.append(DataCheckMove{shown, target});
            } else {
                report.unrepaired.append(DataCheckProblem{Kind::unreferencedFile, shown, QString(), QString(), reason});
            }
        }
#endif
        for (const QString& path : std::as_const(unreferenced)) {
            const QString target = freeTarget(lostAndFound.filePath(QDir(m_root).relativeFilePath(path)));
            QString reason;
            if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                reason = QStringLiteral("Cannot create directory, path = '%1'").arg(QFileInfo(target).absolutePath());
            } else if (QFile file(path); !file.rename(target)) {
                reason = file.errorString();
            }
            if (reason.isEmpty()) {
                report.moved.append(DataCheckMove{path, target});
            } else {
                report.unrepaired.append(DataCheckProblem{Kind::unreferencedFile, path, QString(), QString(), reason});
            }
        }
    }
    return report;
}
