#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <memory>

/// The rows of one statement without bound values, for the reads that return thousands of rows
/// (the entry lists the app opens with).
///
/// Through QSqlQuery every value becomes a UTF-16 copy made by SQLite, then a QVariant, then a
/// QString; listing ten thousand entries that way took almost three times as long as SQLite's
/// own read of the rows (bench_diary_database). Where the Qt driver runs on the same SQLite
/// library as this program, the rows are read straight from the connection's handle instead.
/// Elsewhere (a driver with SQLite built into it, as Qt's own builds for Windows have), using
/// that handle from a second copy of SQLite would corrupt its state, and the rows come through
/// QSqlQuery.
///
/// Values are never part of the statement's text: statements that take values are prepared
/// and bound through QSqlQuery. Runs on the connection's thread only.
class SqliteRows {
    Q_DISABLE_COPY_MOVE(SqliteRows)

public:
    enum class Path {
        automatic, ///< straight from SQLite where the driver shares this program's library
        qtSql,     ///< always through QSqlQuery
    };

    /// Prepares and starts the statement; throws AppException with SQLite's message when it
    /// cannot be prepared.
    SqliteRows(const QSqlDatabase& db, const QByteArray& sql, Path path = Path::automatic);
    ~SqliteRows();

    /// Steps to the next row; false after the last. Throws AppException when the read fails.
    bool next();
    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    /// The column's text as UTF-8; it may point into SQLite's memory and is valid until the
    /// next row.
    QByteArray utf8(int column) const;

    /// Whether the rows come straight from SQLite.
    bool isDirect() const;
    /// Whether the connection's driver runs on this program's SQLite library.
    static bool driverSharesLibrary(const QSqlDatabase& db);

private:
    class Reader;
    class DirectReader;
    class QtSqlReader;
    std::unique_ptr<Reader> m_reader;
};
