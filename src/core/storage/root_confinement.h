#pragma once

#include <QString>

/// Keeps what the app reads, moves, links or deletes on behalf of its records inside one folder
/// (the data root). A path that a database row, a snapshot or a draft file names is taken at its
/// word only once every symbolic link in it is followed: a row naming "/etc/passwd", or a link in
/// a media folder pointing at the user's photos elsewhere, lies outside and is left alone.
class RootConfinement final {
public:
    /// The folder is resolved once (it may itself be reached through a link, e.g. a Documents
    /// folder on another disk). Looks at the disk.
    explicit RootConfinement(const QString& rootPath);

    /// Whether path names something that exists and, with every link followed, lies below the
    /// root (the root itself does not count). Looks at the disk.
    bool holds(const QString& path) const;

    /// The resolved root, without a trailing separator.
    const QString& rootPath() const { return m_root; }

private:
    QString m_root;
};
