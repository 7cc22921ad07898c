/*
 * Opens one SQLite file and turns SQL text plus Values into updates and rows. executeUpdate and
 * executeQuery both get a statement from prepare, which takes an idle one from the cache or
 * compiles it, and then bind the arguments. An update steps to its end at once, while a query
 * hands its statement to a SqliteResultSet that steps row by row. Result sets hold the cache
 * weakly, so they may outlive it; without a cache to return to, a statement is finalized.
 */
#include "app/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <climits>

// Idle prepared statements by their text. A statement in use by a result
// set is out of the cache until the result set lets it go.
class SqliteStatementCache {
public:
    // Takes the statement out of the cache, so two result sets over the same text never step one
    // statement between them; the second finds none idle and prepare compiles another.
    std::unique_ptr<SqliteStatement> take(const std::string& sql) {
        const auto found = idle_.find(sql);
        if (found == idle_.end() || found->second.empty()) return nullptr;
        auto statement = std::move(found->second.back());
        found->second.pop_back();
        return statement;
    }
    // The reset comes first because a statement left in the middle of a query would keep its read
    // lock while it lies idle.
    void put(std::unique_ptr<SqliteStatement> statement) {
        statement->reset();
        idle_[statement->sql()].push_back(std::move(statement));
    }
    std::size_t count() const {
        std::size_t total = 0;
        for (const auto& [sql, statements] : idle_) total += statements.size();
        return total;
    }

private:
    std::unordered_map<std::string, std::vector<std::unique_ptr<SqliteStatement>>> idle_;
};

std::optional<std::string> sqliteQuotedIdentifier(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    std::string quoted = "\"";
    for (const char c : name) {
        // Doubling keeps a quote inside the name from ending the identifier: a"b becomes "a""b".
        // An empty name gives "" and is left for SQLite to judge.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Statement

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

bool SqliteStatement::bind(const SqliteArguments& arguments) {
    // SQLite would treat a parameter without an argument as NULL and report nothing, so the counts
    // must match before anything is bound.
    if (static_cast<int>(arguments.size()) != sqlite3_bind_parameter_count(statement_)) return false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const Value& value = arguments[i];
        int result = SQLITE_OK;
        switch (value.type()) {
        case Value::Type::Null: result = sqlite3_bind_null(statement_, index); break;
        case Value::Type::Bool:
        case Value::Type::Integer:
            // SQLite's integers are signed 64-bit: one above them goes in as a real.
            if (value.isUnsignedInteger()) result = sqlite3_bind_double(statement_, index, value.doubleValue());
            else result = sqlite3_bind_int64(statement_, index, value.longLongValue());
            break;
        case Value::Type::Real: result = sqlite3_bind_double(statement_, index, value.doubleValue()); break;
        // SQLITE_TRANSIENT makes SQLite copy the bytes: a result set is stepped after executeQuery
        // has returned, when the arguments may be gone.
        case Value::Type::Text:
            result = sqlite3_bind_text64(statement_, index, value.text().data(), value.text().size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            break;
        case Value::Type::Data:
            // Empty data is an empty blob, not NULL.
            result = value.bytes().empty() ? sqlite3_bind_zeroblob(statement_, index, 0)
                                           : sqlite3_bind_blob64(statement_, index, value.bytes().data(),
                                                                 value.bytes().size(), SQLITE_TRANSIENT);
            break;
        case Value::Type::Date:
            result = sqlite3_bind_double(statement_, index, value.dateValue().timeIntervalSince1970);
            break;
        case Value::Type::Array:
        case Value::Type::Dictionary: {
            const std::string text = value.description();
            result = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (result != SQLITE_OK) return false;
    }
    return true;
}

// sqlite3_reset keeps the bound values, so they are cleared separately; otherwise an idle
// statement would hold copies of its last arguments.
void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// Result set

bool SqliteResultSet::next() {
    // A closed set has no rows. Callers should stop at the first false, as stepping a finished
    // statement again starts the query over.
    if (!statement_) return false;
    const int result = sqlite3_step(statement_->handle());
    if (result == SQLITE_ROW) return true;
    // Lets a caller tell a query that broke off from one that has no more rows.
    if (result != SQLITE_DONE) failed_ = true;
    return false;
}

void SqliteResultSet::close() {
    if (!statement_) return;
    // lock() gives nothing when caching was off, the database was closed or its cache was
    // replaced; the reset below then finalizes the statement. After a put the pointer is already
    // empty and the reset does nothing.
    if (auto cache = cache_.lock()) cache->put(std::move(statement_));
    statement_.reset();
}

int SqliteResultSet::columnCount() const { return statement_ ? sqlite3_column_count(statement_->handle()) : 0; }

std::string SqliteResultSet::columnName(int index) const {
    const char* name = statement_ ? sqlite3_column_name(statement_->handle(), index) : nullptr;
    return name ? name : "";
}

// The first match wins, compared without case. For -1 objectForColumnIndex answers the null Value,
// so an unknown column reads like NULL.
int SqliteResultSet::indexOfColumn(std::string_view name) const {
    for (int i = 0; i < columnCount(); ++i)
        if (sqlite3_stricmp(columnName(i).c_str(), std::string(name).c_str()) == 0) return i;
    return -1;
}

// Needs a current row, that is, a next() that has just returned true.
Value SqliteResultSet::objectForColumnIndex(int index) const {
    if (!statement_ || index < 0 || index >= columnCount()) return Value();
    sqlite3_stmt* s = statement_->handle();
    switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(s, index)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(s, index));
    case SQLITE_TEXT: {
        // The pointer is fetched before the size, because sqlite3_column_text may convert the text
        // and so change its length. Taking the length from SQLite also keeps NUL bytes inside the
        // text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
        return Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, index))));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, index));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, index));
        // SQLite returns a null pointer for an empty blob, so the range must be empty then as
        // well.
        return Value(Value::Bytes(bytes, bytes + (bytes ? size : 0)));
    }
    default: return Value();
    }
}

Value SqliteResultSet::objectForColumn(std::string_view name) const {
    return objectForColumnIndex(indexOfColumn(name));
}

std::string SqliteResultSet::stringForColumnIndex(int index) const {
    const Value value = objectForColumnIndex(index);
    if (value.isData()) return std::string(value.bytes().begin(), value.bytes().end());
    return value.stringValue();
}

std::string SqliteResultSet::stringForColumn(std::string_view name) const {
    return stringForColumnIndex(indexOfColumn(name));
}

long long SqliteResultSet::longLongForColumnIndex(int index) const {
    return objectForColumnIndex(index).longLongValue();
}

Value SqliteResultSet::resultDictionary() const {
    Value row = Value::dict();
    for (int i = 0; i < columnCount(); ++i) row.setObjectForKey(objectForColumnIndex(i), columnName(i));
    return row;
}

// Database

SqliteDatabase::SqliteDatabase(std::string path) : path_(std::move(path)) {}

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::openWithFlags(int flags) {
    if (db_) return true;
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path_.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed. Without one, the message comes from the result code.
        lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        sqlite3_close_v2(db);
        return false;
    }
    // A quoted identifier that names nothing must fail, not become a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
    // Statements belong to one connection, so each opening starts with an empty cache.
    cache_ = std::make_shared<SqliteStatementCache>();
    lastError_.clear();
    return true;
}

bool SqliteDatabase::open() { return openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

bool SqliteDatabase::openReadOnly() { return openWithFlags(SQLITE_OPEN_READONLY); }

void SqliteDatabase::close() {
    if (!db_) return;
    cache_.reset();  // finalizes the idle statements
    // Statements still held by result sets close the handle when they go.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Switching caching off swaps in an empty cache: idle statements are finalized at once, and those
// in result sets find their weak pointer expired. On a closed database just the flag changes, as
// openWithFlags makes the cache.
void SqliteDatabase::setShouldCacheStatements(bool cache) {
    cacheStatements_ = cache;
    if (!cache && db_) cache_ = std::make_shared<SqliteStatementCache>();
}

std::size_t SqliteDatabase::cachedStatementCount() const { return cache_ ? cache_->count() : 0; }

void SqliteDatabase::noteError() { lastError_ = db_ ? sqlite3_errmsg(db_) : "database is not open"; }

// Whether what follows the first statement is more than white space,
// comments and semicolons: SQLite prepares nothing from those alone.
bool SqliteDatabase::holdsAnotherStatement(const char* tail, const char* end) const {
    if (!tail || tail >= end) return false;
    sqlite3_stmt* next = nullptr;
    // After "select 1; -- end" the tail prepares without error and without a statement, so the
    // answer is false; after "select 1; select 2" a statement comes back and it is true. A tail
    // that does not compile counts as another statement too.
    const int result = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, nullptr);
    const bool another = result != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
    return another;
}

std::unique_ptr<SqliteStatement> SqliteDatabase::prepare(std::string_view sql) {
    if (!db_) {
        lastError_ = "database is not open";
        return nullptr;
    }
    const std::string text(sql);
    // The key is the exact text. A cached statement has already passed the checks below.
    if (cacheStatements_)
        if (auto cached = cache_->take(text)) return cached;
    // sqlite3_prepare_v2 takes the length as an int; this bound also covers the cast in
    // holdsAnotherStatement.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int result = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &statement, &tail);
    // Empty text or a lone comment compiles without error to no statement, which counts as a
    // failure here.
    if (result != SQLITE_OK || !statement) {
        noteError();
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (holdsAnotherStatement(tail, text.data() + text.size())) {
        // Only the first would run, and the text would pass for done.
        lastError_ = "the text holds more than one statement";
        sqlite3_finalize(statement);
        return nullptr;
    }
    return std::make_unique<SqliteStatement>(statement, text);
}

void SqliteDatabase::recycle(std::unique_ptr<SqliteStatement> statement) {
    if (cacheStatements_ && cache_ && statement) cache_->put(std::move(statement));
}

bool SqliteDatabase::executeUpdate(std::string_view sql, const SqliteArguments& arguments) {
    auto statement = prepare(sql);
    if (!statement) return false;
    if (!statement->bind(arguments)) {
        lastError_ = "the arguments do not fit the statement";
        recycle(std::move(statement));
        return false;
    }
    int result;
    while ((result = sqlite3_step(statement->handle())) == SQLITE_ROW) {
    }
    const bool done = result == SQLITE_DONE;
    // The message is read before the statement is recycled, since later SQLite calls may replace
    // it.
    if (!done) noteError();
    else lastError_.clear();
    recycle(std::move(statement));
    return done;
}

std::unique_ptr<SqliteResultSet> SqliteDatabase::executeQuery(std::string_view sql, const SqliteArguments& arguments) {
    auto statement = prepare(sql);
    if (!statement) return nullptr;
    if (!statement->bind(arguments)) {
        lastError_ = "the arguments do not fit the statement";
        recycle(std::move(statement));
        return nullptr;
    }
    // Nothing has run yet; an error while stepping shows in the result set's failed().
    lastError_.clear();
    return std::make_unique<SqliteResultSet>(std::move(statement), cacheStatements_
                                                                       ? std::weak_ptr<SqliteStatementCache>(cache_)
                                                                       : std::weak_ptr<SqliteStatementCache>());
}

// The name is bound, so the text stays constant and one cached statement can serve different
// tables.
bool SqliteDatabase::tableExists(std::string_view table) {
    auto rows = executeQuery("select [sql] from sqlite_master where [type] = 'table' and lower(name) = lower(?)",
                             {Value(table)});
    return rows && rows->next();
}

// Within one tbl_name, "type DESC" puts the table's row before those of its indexes; getdbInfor
// depends on this order.
std::unique_ptr<SqliteResultSet> SqliteDatabase::getSchema() {
    return executeQuery(
        "SELECT type, name, tbl_name, rootpage, sql FROM (SELECT * FROM sqlite_master UNION ALL SELECT * FROM "
        "sqlite_temp_master) WHERE type != 'meta' AND name NOT LIKE 'sqlite_%' ORDER BY tbl_name, type DESC, name");
}
