/*
 * Builds a file dialog filter string from a label and extensions, dropping blank extensions and
 * tolerating ones written with stars or dots.
 */
#include "core/platform/pickers.h"

#include <QRegularExpression>

QString fileDialogNameFilter(const FileTypeFilter& filter)
{
    QStringList patterns;
    for (const QString& extension : filter.extensions) {
        // Only leading stars and dots go: "*.tar.gz" becomes "tar.gz".
        const QString bare = extension.trimmed().remove(QRegularExpression(QStringLiteral("^[*.]+")));
        if (!bare.isEmpty()) {
            patterns.append(u"*." + bare);
        }
    }
    if (patterns.isEmpty()) {
        patterns.append(QStringLiteral("*"));
    }
    const QString list = u'(' + patterns.join(u' ') + u')';
    return filter.label.trimmed().isEmpty() ? list : filter.label.trimmed() + u' ' + list;
}
