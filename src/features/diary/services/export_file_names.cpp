#include "features/diary/services/export_file_names.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace exportNames {

QString sanitizeFileName(const QString& text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\p{Cc}]"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    // With Unicode properties, \s also matches U+3000, U+00A0 and the other spaces of Unicode.
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(forbidden, QStringLiteral(" "));
    result.replace(spaces, QStringLiteral(" "));
    qsizetype end = result.size();
    while (end > 0 && (result.at(end - 1) == u'.' || result.at(end - 1).isSpace())) {
        --end;
    }
    result.truncate(end);
    return result.trimmed();
}

QString truncateWhole(const QString& text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits) {
        return text;
    }
    const qsizetype cut = maxUnits > 0 && text.at(maxUnits - 1).isHighSurrogate() ? maxUnits - 1 : maxUnits;
    return text.left(cut);
}

QString uniqueFileName(const QString& fileName, const QSet<QString>& usedRelativePaths, const QString& folder)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Letters and digits only: a control character or a bracket in a package's file name
    // would split the Markdown link that names the file ("x.jp\ng").
    QString extension;
    for (const QChar c : QStringView(fileName).mid(dot > 0 ? dot + 1 : fileName.size())) {
        if (c.isLetterOrNumber()) {
            extension.append(c);
        }
    }
    if (!extension.isEmpty()) {
        extension.prepend(u'.');
    }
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
    if (!QDir().mkpath(parent)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(parent));
    }
    for (int counter = 1;; ++counter) {
        const QString candidate =
            counter == 1 ? name : name + QStringLiteral(" (") + QString::number(counter) + QStringLiteral(")");
        const QString path = parentDir.filePath(candidate);
        // mkdir fails when the name exists, so the folder that is made is this export's alone
        // (checking first and creating after would let two exports take the same one).
        if (parentDir.mkdir(candidate)) {
            return path;
        }
        if (!QFileInfo::exists(path)) {
            throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(path));
        }
    }
}

} // namespace exportNames
