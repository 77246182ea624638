#include "features/diary/services/export_file_names.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace exportNames {

QString sanitizeFileName(const QString& text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString result = text;
    result.replace(forbidden, QStringLiteral(" "));
    result.replace(spaces, QStringLiteral(" "));
    return result.trimmed();
}

QString uniqueFileName(const QString& fileName, const QSet<QString>& usedRelativePaths, const QString& folder)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    QString stem = sanitizeFileName(dot > 0 ? fileName.left(dot) : fileName);
    if (stem.isEmpty()) {
        stem = QStringLiteral("file");
    }
    QString candidate = stem + extension;
    for (int counter = 2; usedRelativePaths.contains(folder + u'/' + candidate); ++counter) {
        candidate = stem + QStringLiteral("_") + QString::number(counter) + extension;
    }
    return candidate;
}

QString createUniqueDirectory(const QString& parent, const QString& name)
{
    const QDir parentDir(parent);
    QString candidate = name;
    for (int counter = 2; QFileInfo::exists(parentDir.filePath(candidate)); ++counter) {
        candidate = name + QStringLiteral(" (") + QString::number(counter) + QStringLiteral(")");
    }
    const QString path = parentDir.filePath(candidate);
    if (!QDir().mkpath(path)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(path));
    }
    return path;
}

} // namespace exportNames
