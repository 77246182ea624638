#include "core/storage/root_confinement.h"

#include <QDir>
#include <QFileInfo>

RootConfinement::RootConfinement(const QString& rootPath)
{
    const QString resolved = QFileInfo(rootPath).canonicalFilePath();
    // A root that does not exist yet holds nothing; its cleaned path still compares correctly.
    m_root = resolved.isEmpty() ? QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath()) : resolved;
}

bool RootConfinement::holds(const QString& path) const
{
    if (path.isEmpty() || path.contains(QChar(0))) {
        return false;
    }
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty()) {
        return false;
    }
    const QString prefix = m_root.endsWith(u'/') ? m_root : m_root + u'/';
    return resolved.size() > prefix.size() && resolved.startsWith(prefix);
}
