/*
 * Wraps a prepared statement from compilation to finalizing, turning SQLite error codes into
 * exceptions. Callers bind parameters, numbered from 1, then step and read columns, numbered from
 * 0. There is no reset, so an object serves one execution, and binding after the first step
 * throws.
 */
#include "tools/service/SqliteStatement.h"

#include <stdexcept>

namespace velora::service
{

namespace
{

// The message is read from the connection, so it has to be fetched before another call on it
// replaces the error.
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw std::runtime_error(std::string("state ") + what + ": " + sqlite3_errmsg(db));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db)
{
    // On failure SQLite leaves the statement null, so throwing from the constructor leaks nothing.
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away
    // before step.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    {
        fail(db_, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes)
{
    if (sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
    {
        fail(db_, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, "step");
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const
{
    // The pointer is fetched before the length, because the text conversion can change the byte
    // count. SQL NULL gives a null pointer and so an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::string SqliteStatement::blob(int column) const
{
    // A zero-length blob also comes back as a null pointer, so it and NULL both read as empty.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

} // namespace velora::service
