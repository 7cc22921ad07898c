// A small wrapper of our own over libsqlite3: one database object per file
// that opens and closes, runs updates and queries with bound arguments,
// caches prepared statements when asked, answers whether a table exists and
// lists the schema.
//
// Values reach SQL only as bound arguments (Value kinds map to SQLite's:
// integers and booleans as integers, reals, texts, data as blobs, null;
// dates as seconds since 1970); identifiers that the callers name go
// through sqliteQuotedIdentifier. Double-quoted texts are never taken as
// string literals in statements, so a quoted column that does not exist is
// an error, not a constant.
//
// Not thread-safe: one thread uses a database object at a time.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

using SqliteArguments = std::vector<Value>;

// The identifier in double quotes, inner quotes doubled; nothing for a name
// that holds a NUL byte (no SQL text can carry it).
std::optional<std::string> sqliteQuotedIdentifier(std::string_view name);

// One prepared statement, finalized when it goes.
class SqliteStatement {
public:
    SqliteStatement(sqlite3_stmt* statement, std::string sql) : statement_(statement), sql_(std::move(sql)) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* handle() const { return statement_; }
    const std::string& sql() const { return sql_; }
    // False (with SQLite's reason in the database) when an argument is refused.
    bool bind(const SqliteArguments& arguments);
    void reset();

private:
    sqlite3_stmt* statement_;
    std::string sql_;
};

class SqliteStatementCache;

// The rows of a query, stepped one at a time. It keeps its statement until
// it is closed or goes; a cached statement then returns to the cache.
class SqliteResultSet {
public:
    SqliteResultSet(std::unique_ptr<SqliteStatement> statement, std::weak_ptr<SqliteStatementCache> cache)
        : statement_(std::move(statement)), cache_(std::move(cache)) {}
    ~SqliteResultSet() { close(); }
    SqliteResultSet(const SqliteResultSet&) = delete;
    SqliteResultSet& operator=(const SqliteResultSet&) = delete;

    // The next row; false at the end or on an error (see failed()).
    bool next();
    bool failed() const { return failed_; }
    void close();

    int columnCount() const;
    std::string columnName(int index) const;
    Value objectForColumnIndex(int index) const;
    Value objectForColumn(std::string_view name) const;
    // A column as text ("" for NULL); numbers as their text.
    std::string stringForColumn(std::string_view name) const;
    std::string stringForColumnIndex(int index) const;
    long long longLongForColumnIndex(int index) const;
    // The current row, column name to value (NULL as the null Value).
    Value resultDictionary() const;

private:
    int indexOfColumn(std::string_view name) const;

    std::unique_ptr<SqliteStatement> statement_;
    std::weak_ptr<SqliteStatementCache> cache_;
    bool failed_ = false;
};

class SqliteDatabase {
public:
    explicit SqliteDatabase(std::string path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const std::string& databasePath() const { return path_; }

    // Opens (creating the file when missing); true when already open.
    bool open();
    // Opens without creating or writing: for reading another file.
    bool openReadOnly();
    void close();
    bool isOpen() const { return db_ != nullptr; }

    bool shouldCacheStatements() const { return cacheStatements_; }
    void setShouldCacheStatements(bool cache);

    // The statement, run to its end. False when the database is closed, the
    // text does not compile or holds more than one statement, an argument is
    // refused or the statement fails.
    bool executeUpdate(std::string_view sql, const SqliteArguments& arguments = {});
    // Nothing when the database is closed or the statement cannot start (a
    // text of several statements included).
    std::unique_ptr<SqliteResultSet> executeQuery(std::string_view sql, const SqliteArguments& arguments = {});

    // Whether a table of that name exists, the name compared without case.
    bool tableExists(std::string_view table);
    // The schema's rows (type, name, tbl_name, rootpage, sql), without
    // SQLite's own tables, by table name.
    std::unique_ptr<SqliteResultSet> getSchema();

    // The reason of the last failure ("" when there was none).
    const std::string& lastErrorMessage() const { return lastError_; }
    // The number of statements the cache holds now.
    std::size_t cachedStatementCount() const;

private:
    bool openWithFlags(int flags);
    std::unique_ptr<SqliteStatement> prepare(std::string_view sql);
    bool holdsAnotherStatement(const char* tail, const char* end) const;
    void recycle(std::unique_ptr<SqliteStatement> statement);
    void noteError();

    std::string path_;
    sqlite3* db_ = nullptr;
    bool cacheStatements_ = false;
    std::shared_ptr<SqliteStatementCache> cache_;
    std::string lastError_;
};
