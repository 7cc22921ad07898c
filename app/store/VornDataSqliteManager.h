// VornDataSqliteManager: a generic table manager over one SQLite file in
// the Documents folder ("vornHouse.sqlite" by default). Callers name the
// tables and columns; a table created here gets a field list
// "<table>_infor.plist" beside the database (the column names, upper-cased,
// in order), and inserts are checked against it. It also brings an existing
// database's set of tables in line with a newer database file.
//
// Every operation opens the database first and closes it again when done.
// Table and column names are quoted identifiers and every value is a bound
// argument. A condition dictionary contributes its first key and value;
// the key is upper-cased, except in updateTableWithFieldNewVale.
//
// Answers: the selects give nothing (the null Value) when the database
// does not open; a mutation answers false when the database does not open
// or its statement fails. Failures are logged, never shown.
//
// Not thread-safe: the main thread uses it.
#pragma once

#include "app/store/SqliteDatabase.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

inline constexpr const char* kVornHouseDatabaseName = "vornHouse.sqlite";

class VornDataSqliteManager {
public:
    // "vornHouse.sqlite", with statement caching.
    VornDataSqliteManager();
    // Another file of the Documents folder, without statement caching.
    explicit VornDataSqliteManager(std::string_view fileName);
    ~VornDataSqliteManager();
    VornDataSqliteManager(const VornDataSqliteManager&) = delete;
    VornDataSqliteManager& operator=(const VornDataSqliteManager&) = delete;

    const std::shared_ptr<SqliteDatabase>& db() const { return db_; }

    static std::string dbPath(std::string_view fileName);
    // Documents/<table>_infor.plist, the table name escaped into one plain
    // file name ("../x" stays in Documents as "..%2Fx_infor.plist").
    static std::string tablePath(std::string_view table);
    // The table's field list, nothing when there is none.
    static Value getTableFields(std::string_view table);

    // Adds to the existing database the tables only the new one has, or
    // drops from it the tables the new one lacks, when the numbers of
    // tables differ. Rows and columns are never touched.
    void isChangeSqliteTablesCurrentSqliteDocPath(const std::string& newDatabasePath,
                                                  const std::string& existingDatabasePath);

    // Columns are "name:SQL type" texts ("title:text"); names are
    // upper-cased. An existing table is left as it is.
    void createDBTableWithNameWithColumnName(std::string_view table, const Value& columns);
    // The last row of the schema listing, nothing when it is empty.
    Value getdbInfor();
    // Every key, upper-cased, must be in the field list; false otherwise,
    // and false for a table without a field list or for no values.
    bool insertTableWithValueDic(std::string_view table, const Value& values);

    Value selectAllDataFromTable(std::string_view table);
    Value selectDataFromTableWithOrderbyField(std::string_view table, std::string_view field);
    Value selectDataFromTableWithFieldNames(std::string_view table, const Value& fieldNames);
    // Rows where the column equals the value; nothing when none match.
    Value selectDataFromTableWithField(std::string_view table, const Value& condition);
    Value selectDataFromTableWithFieldWithfieldNames(std::string_view table, const Value& condition,
                                                     const Value& fieldNames);
    // Rows where the column contains the value (SQL "like"); nothing for an
    // empty condition.
    Value selectDataFromTableWithSelectCondition(std::string_view table, const Value& condition);

    bool updateTableWithFieldNewVale(std::string_view table, const Value& condition, const Value& newValue);
    bool eraseTableWithFieldName(std::string_view table, const Value& condition);
    bool eraseTable(std::string_view table);
    bool dropTable(std::string_view table);
    bool deleteTable(std::string_view table);
    long long tableDataCount(std::string_view table);
    // Any update statement of the caller's own making.
    bool excutePureSql(std::string_view sql);

    // Opens the database; whether that worked.
    bool dbCanOpen();

private:
    Value selectRows(const std::string& sql, const SqliteArguments& arguments, bool nothingWhenEmpty);
    bool runUpdate(const std::string& sql, const SqliteArguments& arguments, const char* failureLine);

    std::shared_ptr<SqliteDatabase> db_;
};
