// MaraDB: a store of three fixed tables on the connection of SDBManager:
// "matchtable" (events), "RUNNING" (running records) and "NOTIFY"
// (notifications). SDBManager's initializeDBWithName must have run before
// the first instance() call; without a connection every operation answers
// nothing or false. Once SDBManager has closed the connection, the store
// moves to the one a later initializeDBWithName opened; while there is none,
// each operation logs "数据库未打开".
//
// Not thread-safe: the main thread uses it.
#pragma once

#include "app/store/SqliteDatabase.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

class MaraDB {
public:
    static std::shared_ptr<MaraDB> instance();

    // "matchtable", "RUNNING" and "NOTIFY", each unless it exists.
    void createTable();
    void createDataBase(std::string_view table);
    bool createTable(std::string_view statement);

    // Updates the event with the dictionary's "eid", or inserts it.
    void saveNewMatch(const Value& match);
    // One dictionary of texts per event (every column but id).
    Value getMatchList();

    // A record whose "starttime" is stored only gets its upload mark,
    // "updatetime" and "rid"; a new one is inserted with its day, month,
    // time and weekday taken from the start time (milliseconds).
    void saveNewRunRecord(const Value& record);
    Value getRunRecordList();
    Value getnotUploadRunRecordList();
    bool updateRunRecordWithStartTimeUpdatetimeRid(std::string_view startTime, std::string_view updateTime,
                                                   std::string_view rid);
    bool existInDB(std::string_view startTime);
    std::string getRidWithStarttime(std::string_view startTime);
    bool deleteRunRecord();

    Value getNotifyList();

    // "matchtable" and "RUNNING" emptied ("NOTIFY" is kept).
    static void deleteAllData();
    bool executeUpdateQuery(std::string_view sql, const SqliteArguments& arguments = {});

    explicit MaraDB(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

private:
    // The open connection, or none (logged).
    std::shared_ptr<SqliteDatabase> connection();
    Value textRows(std::string_view sql, const SqliteArguments& arguments, std::span<const char* const> columns);

    std::shared_ptr<SqliteDatabase> db_;
};
