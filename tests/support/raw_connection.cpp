/*
 * Opens an SQLite file on a connection of its own and runs plain SQL on it. exec() builds on
 * tryExec() and scalar() on column(), and failures outside tryExec() end the process through
 * qFatal.
 */
#include "support/raw_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testing {

// The random name keeps this connection apart from others, as addDatabase() replaces one of the
// same name.
RawConnection::RawConnection(const QString& path)
    : m_name(QUuid::createUuid().toString())
{
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        qFatal("cannot open %s", qPrintable(path));
    }
}

RawConnection::~RawConnection()
{
    m_db.close();
    // The member has to let go of the connection first, because removeDatabase() expects no
    // remaining handle to it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString RawConnection::tryExec(const QString& sql)
{
    QSqlQuery query(m_db);
    return query.exec(sql) ? QString() : query.lastError().text();
}

void RawConnection::exec(const QString& sql)
{
    const QString error = tryExec(sql);
    if (!error.isEmpty()) {
        qFatal("%s: %s", qPrintable(sql), qPrintable(error));
    }
}

QVariantList RawConnection::column(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql)) {
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    QVariantList values;
    while (query.next()) {
        values.append(query.value(0));
    }
    return values;
}

QVariant RawConnection::scalar(const QString& sql)
{
    const QVariantList values = column(sql);
    return values.isEmpty() ? QVariant() : values.first();
}

} // namespace testing
