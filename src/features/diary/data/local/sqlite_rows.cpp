/*
 * Runs one SQL statement and hands out its rows through a reader chosen at construction. The
 * direct reader steps a SQLite statement on the connection's own handle; the other goes through
 * QSqlQuery. The direct one is used only when the Qt driver and this code call the same loaded
 * SQLite library. Call next() before reading columns, and read them only while it returns true.
 * Failures in either reader are logged and thrown as AppException, so a false from next() means
 * the rows ended.
 */
#include "features/diary/data/local/sqlite_rows.h"

#include "core/errors/app_exception.h"
#include "features/diary/data/local/database_log.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#if QUENLOW_SQLITE_DIRECT
#include <dlfcn.h>
#include <sqlite3.h>
#endif

namespace {

// The log gets the statement on one line, cut to 200 characters; the exception carries the message
// alone.
[[noreturn]] void fail(const QString& message, const QByteArray& sql)
{
    qCWarning(lcDatabase).noquote() << "Failed:" << QString::fromUtf8(sql).simplified().left(200) << "-" << message;
    throw AppException(message);
}

} // namespace

class SqliteRows::Reader {
public:
    virtual ~Reader() = default;
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual QByteArray utf8(int column) const = 0;
    virtual bool isDirect() const = 0;
};

class SqliteRows::QtSqlReader final : public SqliteRows::Reader {
public:
    QtSqlReader(const QSqlDatabase& db, const QByteArray& sql)
        : m_query(db)
        , m_sql(sql)
    {
        // Must be set before exec; it spares the driver from caching rows already passed.
        m_query.setForwardOnly(true);
        if (!m_query.exec(QString::fromUtf8(sql))) {
            fail(errorText(), sql);
        }
    }

    bool next() override
    {
        if (m_query.next()) {
            return true;
        }
        // QSqlQuery::next() returns false both at the end and on an error, so lastError() has to
        // tell them apart.
        if (m_query.lastError().isValid()) {
            fail(errorText(), m_sql);
        }
        return false;
    }
    bool isNull(int column) const override { return m_query.isNull(column); }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }
    QString text(int column) const override { return m_query.value(column).toString(); }
    QByteArray utf8(int column) const override { return text(column).toUtf8(); }
    bool isDirect() const override { return false; }

private:
    QString errorText() const
    {
        const QSqlError error = m_query.lastError();
        return error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }

    QSqlQuery m_query;
    QByteArray m_sql;
};

#if QUENLOW_SQLITE_DIRECT

// Works on a handle that the Qt connection owns, so the connection must stay open as long as this
// reader lives.
class SqliteRows::DirectReader final : public SqliteRows::Reader {
public:
    DirectReader(sqlite3* db, const QByteArray& sql)
        : m_db(db)
        , m_sql(sql)
    {
        // This only compiles the statement; errors from running it appear at the first next(),
        // whereas QtSqlReader executes in its constructor. On failure SQLite leaves the statement
        // null, so throwing here leaks nothing.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
            fail(QString::fromUtf8(sqlite3_errmsg(db)), sql);
        }
    }
    ~DirectReader() override { sqlite3_finalize(m_statement); }
    Q_DISABLE_COPY_MOVE(DirectReader)

    bool next() override
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
        }
        return false;
    }
    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const override
    {
        // The text is fetched before its length, because fetching may convert the value and change
        // its byte count. The length is in bytes: "é" gives 2. An SQL NULL becomes a null QString.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
    }
    QByteArray utf8(int column) const override
    {
        // fromRawData copies nothing: the bytes belong to SQLite and last only until the next step
        // or the end of this reader. A caller that keeps them longer needs a deep copy.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? QByteArray::fromRawData(text, sqlite3_column_bytes(m_statement, column)) : QByteArray();
    }
    bool isDirect() const override { return true; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QByteArray m_sql;
};

namespace {

/// The connection's SQLite handle, or null when the driver offers none.
sqlite3* nativeHandle(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    // The variant stores the pointer itself, so constData() is the address of a sqlite3*, hence
    // the extra dereference.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Compares the load addresses of the libraries holding the two addresses; a failed lookup counts
// as different.
bool inSameObject(const void* first, const void* second)
{
    Dl_info a{};
    Dl_info b{};
    return dladdr(first, &a) != 0 && dladdr(second, &b) != 0 && a.dli_fbase == b.dli_fbase;
}

bool computeDriverSharesLibrary(const QSqlDriver* driver)
{
    // The driver's class lives in its plugin. The SQLite function the plugin calls is found the
    // way the dynamic linker finds it for the plugin: in the plugin, then in what it links.
    // SQLite built into the plugin is either not found (hidden) or found in the plugin itself.
    Dl_info plugin{};
    if (dladdr(driver->metaObject(), &plugin) == 0 || !plugin.dli_fname) {
        return false;
    }
    // RTLD_NOLOAD yields a handle only if the plugin is already loaded, and dlclose below gives
    // back just that reference.
    void* library = dlopen(plugin.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!library) {
        return false;
    }
    void* theirs = dlsym(library, "sqlite3_prepare_v2");
    dlclose(library);
    // A handle made by one copy of SQLite must not be passed to another, whose globals and struct
    // layouts are its own.
    return theirs && inSameObject(theirs, reinterpret_cast<const void*>(&sqlite3_prepare_v2));
}

} // namespace

bool SqliteRows::driverSharesLibrary(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    // Comes before the cached answer, so a connection without a SQLite handle gets false without
    // settling the result for later ones.
    if (!driver || !nativeHandle(db)) {
        return false;
    }
    // One driver plugin per process: asked once.
    static const bool shared = computeDriverSharesLibrary(driver);
    return shared;
}

#else

bool SqliteRows::driverSharesLibrary(const QSqlDatabase&)
{
    return false;
}

#endif

SqliteRows::SqliteRows(const QSqlDatabase& db, const QByteArray& sql, Path path)
{
#if QUENLOW_SQLITE_DIRECT
    // Any path other than automatic goes to the Qt reader, even where the library is shared.
    if (path == Path::automatic && driverSharesLibrary(db)) {
        m_reader = std::make_unique<DirectReader>(nativeHandle(db), sql);
        return;
    }
#else
    Q_UNUSED(path)
#endif
    m_reader = std::make_unique<QtSqlReader>(db, sql);
}

// Defaulted here because unique_ptr needs the complete Reader type to delete it.
SqliteRows::~SqliteRows() = default;

bool SqliteRows::next()
{
    return m_reader->next();
}

bool SqliteRows::isNull(int column) const
{
    return m_reader->isNull(column);
}

qint64 SqliteRows::integer(int column) const
{
    return m_reader->integer(column);
}

QString SqliteRows::text(int column) const
{
    return m_reader->text(column);
}

QByteArray SqliteRows::utf8(int column) const
{
    return m_reader->utf8(column);
}

bool SqliteRows::isDirect() const
{
    return m_reader->isDirect();
}
