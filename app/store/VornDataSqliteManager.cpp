/*
 * Creates, reads and changes tables in one SQLite file in Documents, with table and column names
 * supplied by the caller. Selects, inserts, updates and deletes open the connection, run one
 * statement and close it before they return, so a transaction cannot span two calls. Creating a
 * table also writes a property list of its upper-cased column names, and an insert is refused
 * unless its keys stand in that list. A separate method aligns the tables of two files over
 * connections of its own.
 */
#include "app/store/VornDataSqliteManager.h"

#include "app/service/VornUnit.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/FileNameEscaping.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <unistd.h>

namespace {

struct Condition {
    std::string key;
    Value value;
};

// A condition is one pair: the first entry is used and further ones take no part. {"name": "Bo"}
// upper-cased gives the key NAME and the value "Bo". For an empty dictionary there is no
// condition, and the callers then stop without running any SQL.
std::optional<Condition> firstCondition(const Value& dictionary, bool upperCased) {
    const auto& entries = dictionary.dictionaryValue();
    if (entries.empty()) return std::nullopt;
    const auto& [key, value] = *entries.begin();
    return Condition{upperCased ? NSString::uppercaseString(key) : key, value};
}

// Quoted names joined with ","; nothing when a name cannot be quoted.
std::optional<std::string> quotedList(const Value& names, bool upperCased) {
    // ["id", "name"] upper-cased becomes "ID","NAME". An empty array gives an empty text, not
    // nothing; SQLite then refuses the select built from it.
    std::string list;
    for (const Value& name : names.arrayValue()) {
        const std::string text = upperCased ? NSString::uppercaseString(name.stringValue()) : name.stringValue();
        const auto quoted = sqliteQuotedIdentifier(text);
        if (!quoted) return std::nullopt;
        list += (list.empty() ? "" : ",") + *quoted;
    }
    return list;
}

// The sorted set matters: std::set_difference needs both of its ranges in the same order.
std::set<std::string> tableNames(SqliteDatabase& db) {
    std::set<std::string> names;
    if (auto rows = db.executeQuery("select name from sqlite_master where type='table' order by name"))
        while (rows->next()) names.insert(rows->stringForColumnIndex(0));
    return names;
}

long long tableCount(SqliteDatabase& db) {
    auto rows = db.executeQuery("select count(*) from sqlite_master where type = 'table'");
    return rows && rows->next() ? rows->longLongForColumnIndex(0) : 0;
}

}  // namespace

VornDataSqliteManager::VornDataSqliteManager() : db_(std::make_shared<SqliteDatabase>(dbPath(kVornHouseDatabaseName))) {
    // The cache lasts from open to close, so it serves statements repeated within one opening,
    // such as the two tableExists calls of a creation.
    db_->setShouldCacheStatements(true);
}

VornDataSqliteManager::VornDataSqliteManager(std::string_view fileName)
    : db_(std::make_shared<SqliteDatabase>(dbPath(fileName))) {}

VornDataSqliteManager::~VornDataSqliteManager() {
    DLog("数据库关闭");
    db_->close();
}

std::string VornDataSqliteManager::dbPath(std::string_view fileName) {
    return VornUnit::docmentsPath() + "/" + std::string(fileName);
}

// Creation writes this path, insert reads it through getTableFields and a failed creation removes
// it. Lists already on disk are found by this name, so changing it needs a fallback like the one
// below.
std::string VornDataSqliteManager::tablePath(std::string_view table) {
    return VornUnit::docmentsPath() + "/" + escapedFileNameComponent(table) + "_infor.plist";
}

Value VornDataSqliteManager::getTableFields(std::string_view table) {
    Value fields = arrayWithContentsOfFile(tablePath(table));
    // Field lists written before names were escaped lie under the raw name;
    // one without a path separator stayed in Documents and still counts.
    if (fields.isNull() && table.find('/') == std::string_view::npos && escapedFileNameComponent(table) != table)
        fields = arrayWithContentsOfFile(VornUnit::docmentsPath() + "/" + std::string(table) + "_infor.plist");
    return fields;
}

// Leaves the connection open on success, and answers true when it already was: the caller has to
// close it.
bool VornDataSqliteManager::dbCanOpen() { return db_->open(); }

// Carries over table definitions, not rows, and the counts decide the direction. New {A,C,D}
// against existing {A,B}: 3 > 2, so C and D are created and B stays. New {A} against existing
// {A,B}: 1 < 2, so B is dropped with its rows. Equal counts change nothing, whatever the names.
void VornDataSqliteManager::isChangeSqliteTablesCurrentSqliteDocPath(const std::string& newDatabasePath,
                                                                     const std::string& existingDatabasePath) {
    // These objects close their files when the method returns. The existing file is opened, and
    // created if missing, only after the new one could be opened.
    SqliteDatabase newer(newDatabasePath);
    SqliteDatabase existing(existingDatabasePath);
    // Reading the new file must not make one where there was none.
    if (!newer.openReadOnly() || !existing.open()) {
        DLog("更新数据表失败" + newer.lastErrorMessage() + existing.lastErrorMessage());
        return;
    }
    const long long newCount = tableCount(newer);
    const long long existingCount = tableCount(existing);
    if (newCount == existingCount) return;

    const std::set<std::string> newNames = tableNames(newer);
    const std::set<std::string> existingNames = tableNames(existing);
    const bool adding = newCount > existingCount;
    std::set<std::string> difference;
    if (adding)
        std::set_difference(newNames.begin(), newNames.end(), existingNames.begin(), existingNames.end(),
                            std::inserter(difference, difference.end()));
    else
        std::set_difference(existingNames.begin(), existingNames.end(), newNames.begin(), newNames.end(),
                            std::inserter(difference, difference.end()));

    for (const std::string& name : difference) {
        // Stays false for a definition not found, a name that cannot be quoted or a refused
        // statement; the loop logs it and goes on with the next table.
        bool done = false;
        if (adding) {
            auto rows =
                newer.executeQuery("select sql from sqlite_master where type = 'table' and name = ?", {Value(name)});
            if (rows && rows->next()) done = existing.executeUpdate(rows->stringForColumnIndex(0));
        } else if (const auto quoted = sqliteQuotedIdentifier(name)) {
            done = existing.executeUpdate("DROP TABLE " + *quoted);
        }
        if (!done) DLog("更新数据表失败" + name);
    }
}

// For the table "user" and ["id:integer", "name:text"] the SQL becomes create table "user" ( "ID"
// integer, "NAME" text) and the field list ["ID", "NAME"]. The outcome shows only in the log.
void VornDataSqliteManager::createDBTableWithNameWithColumnName(std::string_view table, const Value& columns) {
    if (!dbCanOpen() || !columns.isArray() || columns.count() == 0) return;
    if (db_->tableExists(table)) {
        DLog("table exists");
        db_->close();
        return;
    }
    const auto quotedTable = sqliteQuotedIdentifier(table);
    Value fields = Value::array();
    // A table name that cannot be quoted is refused in the loop at the first column; the count
    // check above ensures that there is one.
    std::string sql = "create table " + quotedTable.value_or("") + " (";
    for (const Value& column : columns.arrayValue()) {
        const std::string text = column.stringValue();
        // The first colon splits, so a later one belongs to the type. Without a colon the whole
        // text is taken as the name, and the check below returns before colon + 1 could wrap to 0.
        const std::size_t colon = text.find(':');
        const auto name = sqliteQuotedIdentifier(NSString::uppercaseString(text.substr(0, colon)));
        if (colon == std::string::npos || !name || !quotedTable) {
            DLog("create failed: every column is \"name:type\", not \"" + text + "\"");
            db_->close();
            return;
        }
        fields.addObject(Value(NSString::uppercaseString(text.substr(0, colon))));
        sql += " " + *name + " " + text.substr(colon + 1) + ",";
    }
    // Replaces the comma after the last column.
    sql.back() = ')';
    // The field list goes first: a table whose list could not be written
    // would refuse every insert for ever, while a list without its table
    // (a statement SQLite refused) is taken back below.
    std::string error;
    if (!writeToFileAtomically(fields, tablePath(table), true, &error)) {
        DLog("create failed: field list not written: " + error);
        db_->close();
        return;
    }
    db_->executeUpdate(sql);
    // The schema, not the statement's result, decides whether the list is kept.
    const bool created = db_->tableExists(table);
    DLog(created ? "create sucess" : "create failed");
    if (!created) ::unlink(tablePath(table).c_str());
    db_->close();
}

// Each row overwrites the one before, so the answer is the last schema row alone, or null when
// there is none or the database does not open.
Value VornDataSqliteManager::getdbInfor() {
    if (!dbCanOpen()) return Value();
    Value last;
    if (auto rows = db_->getSchema())
        while (rows->next()) last = rows->resultDictionary();
    db_->close();
    return last;
}

bool VornDataSqliteManager::insertTableWithValueDic(std::string_view table, const Value& values) {
    if (!dbCanOpen()) return false;
    const Value fields = getTableFields(table);
    const auto quotedTable = sqliteQuotedIdentifier(table);
    if (!fields.isArray() || fields.count() == 0 || !values.isDictionary() || values.count() == 0 || !quotedTable) {
        DLog("请检查字段名。。。");
        db_->close();
        return false;
    }
    std::string columns;
    std::string placeholders;
    SqliteArguments arguments;
    // Columns, placeholders and arguments grow in the same pass, so the nth ? meets the nth
    // column: {"id": 1, "name": "Bo"} gives ("ID","NAME") values (?, ?) with 1 and "Bo".
    for (const auto& [key, value] : values.dictionaryValue()) {
        const std::string upper = NSString::uppercaseString(key);
        const auto quoted = sqliteQuotedIdentifier(upper);
        const auto& known = fields.arrayValue();
        // The field list holds upper-cased names, hence the upper-cased key. One unknown key
        // refuses the whole row; columns not given are left to SQLite's defaults.
        if (!quoted || std::find(known.begin(), known.end(), Value(upper)) == known.end()) {
            DLog("请检查字段名。。。");
            db_->close();
            return false;
        }
        columns += (columns.empty() ? "" : ",") + *quoted;
        placeholders += placeholders.empty() ? "?" : ", ?";
        arguments.push_back(value);
    }
    const bool inserted = db_->executeUpdate(
        "insert into " + *quotedTable + " (" + columns + ") values (" + placeholders + ")", arguments);
    if (!inserted) DLog("insert failed: " + db_->lastErrorMessage());
    db_->close();
    return inserted;
}

// Null means that the database did not open, or that there were no rows and nothingWhenEmpty is
// set; otherwise an array comes back. After a failure the rows read so far still count.
Value VornDataSqliteManager::selectRows(const std::string& sql, const SqliteArguments& arguments,
                                        bool nothingWhenEmpty) {
    if (!dbCanOpen()) return Value();
    Value rows = Value::array();
    // The result set lives just for this if, so its statement is released before the close below.
    if (auto results = db_->executeQuery(sql, arguments)) {
        while (results->next()) rows.addObject(results->resultDictionary());
        if (results->failed()) DLog("select failed: " + db_->lastErrorMessage());
    } else {
        DLog("select failed: " + db_->lastErrorMessage());
    }
    db_->close();
    if (nothingWhenEmpty && rows.count() == 0) return Value();
    return rows;
}

// SQLite cannot bind a table name as an argument, so it goes into the text as a quoted identifier.
Value VornDataSqliteManager::selectAllDataFromTable(std::string_view table) {
    const auto quoted = sqliteQuotedIdentifier(table);
    if (!quoted) return Value();
    return selectRows("select * from " + *quoted, {}, false);
}

Value VornDataSqliteManager::selectDataFromTableWithOrderbyField(std::string_view table, std::string_view field) {
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto quotedField = sqliteQuotedIdentifier(field);
    if (!quotedTable || !quotedField) return Value();
    return selectRows("select *  from " + *quotedTable + " order by " + *quotedField + " ASC", {}, false);
}

Value VornDataSqliteManager::selectDataFromTableWithFieldNames(std::string_view table, const Value& fieldNames) {
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto names = quotedList(fieldNames, true);
    if (!quotedTable || !names) return Value();
    return selectRows("select " + *names + "  from " + *quotedTable + " ", {}, false);
}

// No match gives null, not an empty array. A null value in the condition matches no row, since =
// is never true for NULL in SQL.
Value VornDataSqliteManager::selectDataFromTableWithField(std::string_view table, const Value& condition) {
    const auto where = firstCondition(condition, true);
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto quotedKey = where ? sqliteQuotedIdentifier(where->key) : std::nullopt;
    if (!quotedTable || !quotedKey) return Value();
    return selectRows("select * from " + *quotedTable + " where " + *quotedKey + " = ?", {where->value}, true);
}

Value VornDataSqliteManager::selectDataFromTableWithFieldWithfieldNames(std::string_view table, const Value& condition,
                                                                        const Value& fieldNames) {
    const auto where = firstCondition(condition, true);
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto quotedKey = where ? sqliteQuotedIdentifier(where->key) : std::nullopt;
    const auto names = quotedList(fieldNames, false);
    if (!quotedTable || !quotedKey || !names) return Value();
    return selectRows("select " + *names + " from " + *quotedTable + " where " + *quotedKey + " = ?", {where->value},
                      true);
}

// The value "an" becomes the pattern %an%, which finds "Jane". % and _ inside the value act as
// wildcards too, and an empty value gives %%, matching each row whose column is not NULL. Unlike
// the exact selects, no match gives an empty array.
Value VornDataSqliteManager::selectDataFromTableWithSelectCondition(std::string_view table, const Value& condition) {
    const auto where = firstCondition(condition, true);
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto quotedKey = where ? sqliteQuotedIdentifier(where->key) : std::nullopt;
    if (!quotedTable || !quotedKey) return Value();
    const Value pattern("%" + where->value.stringValue() + "%");
    return selectRows("select * from " + *quotedTable + " where " + *quotedKey + " like ?", {pattern}, false);
}

// True means that the statement ran to its end, even if it changed no row.
bool VornDataSqliteManager::runUpdate(const std::string& sql, const SqliteArguments& arguments,
                                      const char* failureLine) {
    if (!dbCanOpen()) return false;
    const bool done = db_->executeUpdate(sql, arguments);
    if (!done) DLog(std::string(failureLine) + " " + db_->lastErrorMessage());
    db_->close();
    return done;
}

// {"id": 3} and {"name": "Bo"} give set "name" = ? where "id" = ?. If either dictionary is empty
// nothing runs, so an empty condition does not rewrite the whole table.
bool VornDataSqliteManager::updateTableWithFieldNewVale(std::string_view table, const Value& condition,
                                                        const Value& newValue) {
    const auto where = firstCondition(condition, false);
    const auto set = firstCondition(newValue, false);
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto quotedWhere = where ? sqliteQuotedIdentifier(where->key) : std::nullopt;
    const auto quotedSet = set ? sqliteQuotedIdentifier(set->key) : std::nullopt;
    if (!quotedTable || !quotedWhere || !quotedSet) return false;
    // The new value is bound first because its ? stands first, although the condition comes first
    // among the parameters.
    return runUpdate("update " + *quotedTable + " set " + *quotedSet + " = ? where " + *quotedWhere + " = ?",
                     {set->value, where->value}, "update table error!");
}

// An empty condition deletes nothing and answers false; eraseTable is the method that clears a
// whole table.
bool VornDataSqliteManager::eraseTableWithFieldName(std::string_view table, const Value& condition) {
    const auto where = firstCondition(condition, true);
    const auto quotedTable = sqliteQuotedIdentifier(table);
    const auto quotedKey = where ? sqliteQuotedIdentifier(where->key) : std::nullopt;
    if (!quotedTable || !quotedKey) return false;
    return runUpdate("delete from " + *quotedTable + " where " + *quotedKey + " = ?", {where->value},
                     "Erase table error!");
}

// Removes the rows but keeps the table and its columns, unlike dropTable.
bool VornDataSqliteManager::eraseTable(std::string_view table) {
    const auto quoted = sqliteQuotedIdentifier(table);
    return quoted && runUpdate("delete from " + *quoted, {}, "Erase table error!");
}

bool VornDataSqliteManager::dropTable(std::string_view table) {
    const auto quoted = sqliteQuotedIdentifier(table);
    return quoted && runUpdate("DROP TABLE " + *quoted, {}, "drop table error!");
}

// Runs the same statement as dropTable; just the failure line in the log differs.
bool VornDataSqliteManager::deleteTable(std::string_view table) {
    const auto quoted = sqliteQuotedIdentifier(table);
    return quoted && runUpdate("drop TABLE " + *quoted, {}, "Delete table error!");
}

long long VornDataSqliteManager::tableDataCount(std::string_view table) {
    const auto quoted = sqliteQuotedIdentifier(table);
    // dbCanOpen comes last, so a refused name opens no connection that would then need closing.
    if (table.empty() || !quoted || !dbCanOpen()) return 0;
    long long count = 0;
    if (auto rows = db_->executeQuery("select count(*) as count from " + *quoted))
        if (rows->next()) count = rows->objectForColumn("count").longLongValue();
    db_->close();
    return count;
}

// Takes one statement per call, since prepare refuses a text of several; rows that it yields are
// thrown away.
bool VornDataSqliteManager::excutePureSql(std::string_view sql) {
    return runUpdate(std::string(sql), {}, "执行sql失败");
}
