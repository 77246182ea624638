#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace testing {

/// A second connection to a database file, to look at or prepare rows behind the app's back
/// (or to build a database as an older version of the app left it). A failing statement ends
/// the test run, except through tryExec.
class RawConnection {
public:
    explicit RawConnection(const QString& path);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    /// Runs a statement; the error's text, or empty on success.
    QString tryExec(const QString& sql);
    void exec(const QString& sql);
    /// The first column of every row.
    QVariantList column(const QString& sql);
    /// The first column of the first row; invalid without rows.
    QVariant scalar(const QString& sql);

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace testing
