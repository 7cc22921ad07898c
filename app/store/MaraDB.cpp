#include "app/store/MaraDB.h"

#include "app/service/VornDictionary.h"
#include "app/store/SDBManager.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/StringFormat.h"

namespace {

constexpr const char* kMatchColumns[] = {"bmendtime",    "bmtime",    "eid",        "img_s",  "isshow",
                                         "limit_number", "name",      "starttime",  "status", "top",
                                         "updatetime",   "entry_fee", "description"};

constexpr const char* kRunColumns[] = {"distance",     "runningTime", "calorie",      "month",        "day",
                                       "week",         "time",        "speed",        "trackPoints",  "allTime",
                                       "startruntime", "endruntime",  "updatetime",   "rid",          "isupload",
                                       "pace",         "maxSpeed",    "riseAltitude", "dropAltitude", "maxAltitude"};

constexpr const char* kNotifyColumns[] = {"mid", "title", "content", "type", "eid", "pay_code", "isread", "updatetime"};

const char* createStatementOf(std::string_view table) {
    if (table == "matchtable")
        return "create table if not exists matchtable (id integer primary key autoincrement, bmendtime varchar(40), "
               "bmtime varchar(40), eid varchar(16), img_s varchar(200), isshow varchar(8), limit_number varchar(8), "
               "name varchar(40), starttime varchar(40), status varchar(20), top varchar(8), updatetime varchar(40), "
               "entry_fee varchar(40), description TEXT)";
    if (table == "RUNNING")
        return "CREATE TABLE IF NOT EXISTS RUNNING (id integer primary key autoincrement, distance text not null, "
               "runningTime text not null, calorie text not null, month text not null, day text not null, week text "
               "not null, time text not null, speed text not null, trackPoints text not null, allTime text not null, "
               "startruntime text not null, endruntime text not null, updatetime text not null, rid text not null, "
               "isupload text not null, pace text not null, maxSpeed text not null, riseAltitude text not null, "
               "dropAltitude text not null, maxAltitude text not null)";
    if (table == "NOTIFY")
        return "CREATE TABLE IF NOT EXISTS NOTIFY (id integer primary key autoincrement, mid text not null, title text "
               "not null, content text not null, type text not null, eid text not null, pay_code text not null, "
               "isread text not null, updatetime text not null)";
    return nullptr;
}

Value text(const Value& dictionary, const char* key) { return VornDictionary::objectByKey(dictionary, key); }

std::string formatted(const NSDate& date, const char* pattern, const char* zone = "") {
    NSDateFormatter formatter;
    formatter.setDateFormat(pattern);
    formatter.setTimeZone(zone);
    return formatter.stringFromDate(date);
}

}  // namespace

std::shared_ptr<SqliteDatabase> MaraDB::connection() {
    if (db_ && db_->isOpen()) return db_;
    // SDBManager closed it: a connection opened since (initializeDBWithName
    // again) takes its place; without one, say so rather than lose a save
    // unseen.
    if (const auto& current = SDBManager::defaultDBManager()->dataBase(); current && current->isOpen()) {
        db_ = current;
        return db_;
    }
    DLog("数据库未打开");
    return nullptr;
}

std::shared_ptr<MaraDB> MaraDB::instance() {
    static const std::shared_ptr<MaraDB> shared = std::make_shared<MaraDB>(SDBManager::defaultDBManager()->dataBase());
    return shared;
}

bool MaraDB::executeUpdateQuery(std::string_view sql, const SqliteArguments& arguments) {
    const auto db = connection();
    return db && db->executeUpdate(sql, arguments);
}

void MaraDB::createTable() {
    for (const char* table : {"matchtable", "RUNNING", "NOTIFY"}) createDataBase(table);
}

void MaraDB::createDataBase(std::string_view table) {
    const auto db = connection();
    if (!db) return;
    long long count = 0;
    if (auto rows =
            db->executeQuery("SELECT COUNT(*) FROM sqlite_master where type='table' and name=?", {Value(table)}))
        if (rows->next()) count = rows->longLongForColumnIndex(0);
    if (count != 0) {
        DLog("数据表已经存在");
        return;
    }
    if (const char* statement = createStatementOf(table)) createTable(statement);
}

bool MaraDB::createTable(std::string_view statement) {
    const bool created = executeUpdateQuery(statement);
    DLog(created ? "表创建成功" : "表创建失败");
    return created;
}

Value MaraDB::textRows(std::string_view sql, const SqliteArguments& arguments, std::span<const char* const> columns) {
    Value list = Value::array();
    const auto db = connection();
    if (!db) return list;
    if (auto rows = db->executeQuery(sql, arguments)) {
        while (rows->next()) {
            Value row = Value::dict();
            for (const char* column : columns) row.setObjectForKey(Value(rows->stringForColumn(column)), column);
            list.addObject(std::move(row));
        }
    }
    return list;
}

void MaraDB::saveNewMatch(const Value& match) {
    SqliteArguments values;
    for (const char* column : kMatchColumns) values.push_back(text(match, column));
    const Value eid = values[2];
    bool known = false;
    if (const auto db = connection())
        if (auto rows = db->executeQuery("select eid from matchtable where eid = ?", {eid})) known = rows->next();
    if (known) {
        SqliteArguments update;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (i != 2) update.push_back(values[i]);
        update.push_back(eid);
        executeUpdateQuery(
            "update matchtable set bmendtime = ?,bmtime = ?,img_s = ?,isshow = ?,limit_number = ?,name "
            "= ?,starttime = ?,status = ?,top = ?,updatetime = ?,entry_fee = ?,description = ? where eid "
            "= ?",
            update);
    } else {
        executeUpdateQuery("insert into matchtable "
                           "(bmendtime,bmtime,eid,img_s,isshow,limit_number,name,starttime,status,top,updatetime,entry_"
                           "fee,description) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           values);
    }
}

Value MaraDB::getMatchList() { return textRows("select * from matchtable", {}, kMatchColumns); }

void MaraDB::saveNewRunRecord(const Value& record) {
    const std::string startTime = text(record, "starttime").stringValue();
    if (existInDB(startTime)) {
        updateRunRecordWithStartTimeUpdatetimeRid(startTime, text(record, "updatetime").stringValue(),
                                                  text(record, "rid").stringValue());
        return;
    }
    const NSDate start = NSDate::dateWithTimeIntervalSince1970(Value(startTime).doubleValue() / 1000.0);
    Value isupload = text(record, "isupload");
    if (isupload.stringValue().empty()) isupload = Value("1");
    const SqliteArguments values = {
        text(record, "km"),
        text(record, "alltime"),
        text(record, "calorie"),
        Value(formatted(start, "M")),
        Value(formatted(start, "d")),
        // The weekday in Beijing time, wherever the device is.
        Value(formatted(start, "EEEE", "Asia/Shanghai")),
        Value(formatted(start, "HH:mm")),
        text(record, "speed"),
        text(record, "journey"),
        text(record, "alltime"),
        text(record, "starttime"),
        text(record, "endtime"),
        text(record, "updatetime"),
        text(record, "rid"),
        isupload,
        text(record, "pace"),
        text(record, "maxSpeed"),
        text(record, "riseAltitude"),
        text(record, "dropAltitude"),
        text(record, "maxAltitude"),
    };
    executeUpdateQuery("INSERT INTO RUNNING "
                       "(distance,runningTime,calorie,month,day,week,time,speed,trackPoints,allTime,startruntime,"
                       "endruntime,updatetime,rid,isupload,pace,maxSpeed,riseAltitude,dropAltitude,maxAltitude) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                       values);
}

bool MaraDB::updateRunRecordWithStartTimeUpdatetimeRid(std::string_view startTime, std::string_view updateTime,
                                                       std::string_view rid) {
    const char* sql = "update RUNNING set isupload = ?,updatetime = ?,rid = ? where startruntime = ?";
    const bool done = executeUpdateQuery(sql, {Value("1"), Value(updateTime), Value(rid), Value(startTime)});
    DLog(std::string(sql));
    DLog(done ? "ok" : "no");
    return done;
}

bool MaraDB::existInDB(std::string_view startTime) {
    long long count = 0;
    if (const auto db = connection())
        if (auto rows = db->executeQuery("select count(*) from RUNNING where startruntime = ?", {Value(startTime)}))
            if (rows->next()) count = rows->longLongForColumnIndex(0);
    DLog(NSString::stringWithFormat("数据库中数据的个数:%d", count));
    return count > 0;
}

std::string MaraDB::getRidWithStarttime(std::string_view startTime) {
    const auto db = connection();
    if (!db) return "";
    if (auto rows = db->executeQuery("select rid from RUNNING where startruntime = ?", {Value(startTime)}))
        if (rows->next()) return rows->stringForColumn("rid");
    return "";
}

Value MaraDB::getRunRecordList() {
    return textRows("SELECT * FROM RUNNING order by startruntime desc", {}, kRunColumns);
}

Value MaraDB::getnotUploadRunRecordList() {
    return textRows("SELECT * FROM RUNNING WHERE isupload = 0", {}, kRunColumns);
}

bool MaraDB::deleteRunRecord() { return executeUpdateQuery("DELETE FROM RUNNING"); }

Value MaraDB::getNotifyList() {
    return textRows(
        "select DISTINCT mid,title,content,type,eid,pay_code,isread,updatetime from NOTIFY order by updatetime desc",
        {}, kNotifyColumns);
}

void MaraDB::deleteAllData() {
    const auto store = instance();
    store->executeUpdateQuery("DELETE FROM matchtable");
    store->executeUpdateQuery("DELETE FROM RUNNING");
}
