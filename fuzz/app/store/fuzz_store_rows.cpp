// Arbitrary bytes as the application's local SQLite store, read back into
// the records the screens use (events, running records, notifications).
// The first byte picks the form:
//   even  the rest is the database file itself, as a damaged or replaced
//         file would be found on the device;
//   odd   a fresh store of the three tables gets rows whose values the rest
//         describes, of any storage class SQLite keeps (a text column may
//         hold a number, a blob, bytes that are not UTF-8, or nothing).
// Every read must answer, never crash; every record read is a dictionary.
#include "app/store/MaraDB.h"
#include "app/store/SDBManager.h"
#include "app/store/VornDataSqliteManager.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Sandbox.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char* const kStoreTables[] = {"matchtable", "RUNNING", "NOTIFY"};

struct StoreInput
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string bytes(size_t count)
    {
        count = std::min(count, size - std::min(at, size));
        std::string taken(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return taken;
    }
};

Value storedValue(StoreInput& input)
{
    switch (input.byte() % 5)
    {
    case 0:
        return Value();
    case 1:
    {
        long long integer = 0;
        const std::string raw = input.bytes(sizeof integer);
        std::memcpy(&integer, raw.data(), raw.size());
        return Value(integer);
    }
    case 2:
    {
        double real = 0;
        const std::string raw = input.bytes(sizeof real);
        std::memcpy(&real, raw.data(), raw.size());
        return Value(real);
    }
    case 3:
        return Value(input.bytes(input.byte()));
    default:
    {
        const std::string raw = input.bytes(input.byte());
        return Value(Value::Bytes(raw.begin(), raw.end()));
    }
    }
}

std::vector<std::string> columnsOf(SqliteDatabase& db, const char* table)
{
    std::vector<std::string> columns;
    if (auto rows = db.executeQuery(std::string("pragma table_info(") + table + ")"))
        while (rows->next())
            columns.push_back(rows->stringForColumn("name"));
    return columns;
}

void addDescribedRows(StoreInput& input)
{
    const auto db = SDBManager::defaultDBManager()->dataBase();
    if (!db)
        return;
    MaraDB::instance()->createTable();
    std::vector<std::string> columnsByTable[3];
    for (int table = 0; table < 3; ++table)
        columnsByTable[table] = columnsOf(*db, kStoreTables[table]);
    // One transaction: a commit per row would spend the run on journal files.
    db->executeUpdate("begin");
    for (int row = 0; row < 256 && !input.empty(); ++row)
    {
        const int which = input.byte() % 3;
        const char* table = kStoreTables[which];
        const std::vector<std::string>& columns = columnsByTable[which];
        if (columns.empty())
            continue;
        std::string sql = std::string("insert into ") + table + " (";
        std::string marks;
        SqliteArguments values;
        for (const std::string& column : columns)
        {
            sql += (values.empty() ? "" : ",") + column;
            marks += values.empty() ? "?" : ",?";
            values.push_back(storedValue(input));
        }
        db->executeUpdate(sql + ") values (" + marks + ")", values);
    }
    db->executeUpdate("commit");
}

void checkRecords(const Value& list)
{
    if (!list.isArray())
        abort();
    for (const Value& record : list.arrayValue())
        if (!record.isDictionary())
            abort();
}

void readEverything()
{
    const auto store = MaraDB::instance();
    checkRecords(store->getMatchList());
    checkRecords(store->getRunRecordList());
    checkRecords(store->getnotUploadRunRecordList());
    checkRecords(store->getNotifyList());
    (void)store->existInDB("1");
    (void)store->getRidWithStarttime("1");
    VornDataSqliteManager manager("fuzz.sqlite");
    (void)manager.getdbInfor();
    for (const char* table : kStoreTables)
        (void)manager.selectAllDataFromTable(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string documents = []
    {
        setDebugLogSink([](const std::string&) {});
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path root = base / ("velora-fuzz-store-" + std::to_string(::getpid()));
        Sandbox::setRootPath(root.string());
        fs::create_directories(Sandbox::documentsPath());
        return Sandbox::documentsPath();
    }();
    if (size == 0)
        return 0;
    const std::string file = documents + "/fuzz.sqlite";
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(file + suffix, ignored);
    StoreInput input{data + 1, size - 1};
    if (data[0] % 2 == 0)
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data), static_cast<std::streamsize>(input.size));
    SDBManager::defaultDBManager()->initializeDBWithName(std::string("fuzz"));
    if (data[0] % 2 == 1)
        addDescribedRows(input);
    readEverything();
    SDBManager::defaultDBManager()->close();
    return 0;
}
