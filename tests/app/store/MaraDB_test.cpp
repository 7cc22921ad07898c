// The shared connection and the store of events, running records and
// notifications.

#include "app/store/MaraDB.h"
#include "app/store/SDBManager.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSDateFormatter.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the shared connection manager and the store of events, runs and notifications against real
// SQLite files in a sandbox per test. Tests on the shared instance open a named database, create
// the tables, save and read back, then close the manager so that the next test does not inherit an
// open connection. The fixture tests hand the store a connection of their own, and the last test
// hands it none. What was saved is read through the store's getters and, where the file itself
// matters, through a second connection.
TEST(SDBManager, OpensNamedDatabasesAndSaysWhetherTheyExisted) {
    TemporarySandbox sandbox;
    // Without a name the answer is -1 and no database is set. With one, 0 means the file was newly
    // made and 1 that it was already there.
    EXPECT_EQ(SDBManager::defaultDBManager()->initializeDBWithName(std::nullopt), -1);
    EXPECT_FALSE(SDBManager::defaultDBManager()->dataBase());
    EXPECT_EQ(SDBManager::defaultDBManager()->initializeDBWithName(std::string("mara")), 0);
    EXPECT_TRUE(std::filesystem::exists(sandbox.documents() + "/mara.sqlite"));
    const auto first = SDBManager::defaultDBManager();
    first->close();
    EXPECT_NE(SDBManager::defaultDBManager(), first);  // a new manager after close
    // Closing leaves mara.sqlite on disk, so the new manager answers 1 where the first one
    // answered 0.
    EXPECT_EQ(SDBManager::defaultDBManager()->initializeDBWithName(std::string("mara")), 1);
    SDBManager::defaultDBManager()->close();

    // A folder takes the place of the file. The path exists, yet the answer must be -1 and not 1,
    // so existence alone does not decide the result.
    std::filesystem::create_directories(sandbox.documents() + "/folder.sqlite");
    EXPECT_EQ(SDBManager::defaultDBManager()->initializeDBWithName(std::string("folder")), -1);
    SDBManager::defaultDBManager()->close();
}

TEST(SDBManager, AnotherNameMovesTheConnectionToThatFile) {
    TemporarySandbox sandbox;
    const auto manager = SDBManager::defaultDBManager();
    ASSERT_EQ(manager->initializeDBWithName(std::string("first")), 0);
    ASSERT_EQ(manager->initializeDBWithName(std::string("second")), 0);
    // The table is made through the manager after the second name was given, and the two separate
    // connections below show which file received it.
    ASSERT_TRUE(manager->dataBase()->executeUpdate("create table later (a text)"));
    SqliteDatabase first(sandbox.documents() + "/first.sqlite"), second(sandbox.documents() + "/second.sqlite");
    ASSERT_TRUE(first.open() && second.open());
    EXPECT_FALSE(first.tableExists("later"));
    EXPECT_TRUE(second.tableExists("later"));
    EXPECT_EQ(manager->initializeDBWithName(std::string("second")), 1);
    EXPECT_TRUE(manager->dataBase()->tableExists("later"));
    manager->close();
}

TEST(MaraDBShared, AfterCloseTheStoreReportsOrMovesToTheReopenedConnection) {
    TemporarySandbox sandbox;
    ASSERT_GE(SDBManager::defaultDBManager()->initializeDBWithName(std::string("before")), 0);
    // The same store object is kept across the close and the reopening, so it must not hold on to
    // the connection it began with.
    const auto store = MaraDB::instance();
    store->createTable();
    SDBManager::defaultDBManager()->close();

    std::vector<std::string> lines;
    setDebugLogSink([&](const std::string& line) { lines.push_back(line); });
    store->saveNewMatch(Value::dict({{"eid", "lost"}}));
    // The sink refers to the local vector, so it is removed before that vector goes; a later log
    // line would otherwise write to a dead object.
    setDebugLogSink(nullptr);
    // The text searched for says that the database is not open. A save on a closed connection
    // therefore leaves a trace in the log.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("数据库未打开") != std::string::npos; }));

    ASSERT_EQ(SDBManager::defaultDBManager()->initializeDBWithName(std::string("after")), 0);
    // The file "after" is new and has no tables, so they must be created again before anything is
    // saved.
    store->createTable();
    store->saveNewMatch(Value::dict({{"eid", "e1"}}));
    // One event, not two: "lost" was dropped when its save failed and was not held back for the
    // next connection.
    EXPECT_EQ(store->getMatchList().count(), 1u);
    SqliteDatabase check(sandbox.documents() + "/after.sqlite");
    ASSERT_TRUE(check.open());
    // Counting through a connection of its own proves that the row reached after.sqlite, and not
    // merely that the store can read back its own write.
    auto rows = check.executeQuery("select count(*) from matchtable");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongForColumnIndex(0), 1);
    SDBManager::defaultDBManager()->close();
}

TEST(MaraDBShared, TheInstanceWorksOnTheSharedConnection) {
    TemporarySandbox sandbox;
    ASSERT_EQ(SDBManager::defaultDBManager()->initializeDBWithName(std::string("mara")), 0);
    const auto store = MaraDB::instance();
    EXPECT_EQ(MaraDB::instance(), store);
    store->createTable();
    store->saveNewMatch(Value::dict({{"eid", "e1"}}));
    store->executeUpdateQuery("insert into NOTIFY (mid,title,content,type,eid,pay_code,isread,updatetime) values "
                              "('m','t','c','1','e1','p','0','u')");
    // This is a static call and takes no store, so it works on the shared connection that the
    // instance uses as well.
    MaraDB::deleteAllData();
    EXPECT_EQ(store->getMatchList().count(), 0u);
    EXPECT_EQ(store->getNotifyList().count(), 1u);  // notifications are kept
    SDBManager::defaultDBManager()->close();
}

class MaraDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a connection
        // that did not open. The tables need the open connection, hence the order.
        ASSERT_TRUE(db_->open());
        store_.createTable();
    }
    // The order of the members matters: the sandbox supplies the path for the database, and the
    // database goes to the store. They are destroyed in reverse, so the folder is removed last.
    TemporarySandbox sandbox_;
    std::shared_ptr<SqliteDatabase> db_ = std::make_shared<SqliteDatabase>(sandbox_.documents() + "/m.sqlite");
    MaraDB store_{db_};
};

TEST_F(MaraDBTest, EventsAreInsertedOnceAndUpdatedByTheirEid) {
    store_.createTable();  // a second time: the tables stay
    store_.saveNewMatch(Value::dict({{"eid", "e1"}, {"name", "夜跑"}, {"limit_number", 50}, {"top", " "}}));
    store_.saveNewMatch(Value::dict({{"eid", "e1"}, {"name", "晨跑"}, {"status", "open"}}));
    store_.saveNewMatch(Value::dict({{"eid", "e2"}, {"name", "马拉松"}}));
    const Value list = store_.getMatchList();
    // Three saves with two different eids leave two rows; the second save of "e1" changed the
    // first row in place.
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0]["name"], Value("晨跑"));
    EXPECT_EQ(list[0]["status"], Value("open"));
    EXPECT_EQ(list[0]["limit_number"], Value(""));  // the update set every column
    EXPECT_EQ(list[0].count(), 13u);
    // A row is handed out without an "id" key, so callers have to identify an event by its eid.
    EXPECT_FALSE(list[0].containsKey("id"));
}

TEST_F(MaraDBTest, RunRecordsTakeTheirDatesFromTheStartAndAreMarkedUploadedOnce) {
    // 2016-03-06 03:00 in Beijing, still Saturday in UTC.
    const std::string start = "1457204400000";
    store_.saveNewRunRecord(Value::dict({{"starttime", start},
                                         {"km", "5.2"},
                                         {"alltime", "1800"},
                                         {"rid", "r0"},
                                         {"updatetime", "u0"},
                                         {"journey", "[]"}}));
    // This start is 86,400,000 ms, one day, after the first, so it sorts ahead of it. Its "0"
    // makes it the one record still waiting for upload.
    store_.saveNewRunRecord(Value::dict({{"starttime", "1457290800000"}, {"isupload", "0"}, {"rid", "r9"}}));
    Value records = store_.getRunRecordList();
    ASSERT_EQ(records.count(), 2u);
    const Value& first = records[1];  // newest start first
    EXPECT_EQ(first["week"], Value("Sunday"));
    EXPECT_EQ(first["distance"], Value("5.2"));
    // The single input "alltime" fills both runningTime and allTime, just as "km" comes back as
    // distance.
    EXPECT_EQ(first["runningTime"], Value("1800"));
    EXPECT_EQ(first["allTime"], Value("1800"));
    EXPECT_EQ(first["isupload"], Value("1"));  // empty counts as uploaded
    // The expected clock time is formatted here and not written out, since it depends on the
    // formatter's default zone. The start is in milliseconds and NSDate takes seconds, hence
    // 1457204400.
    NSDateFormatter local;
    local.setDateFormat("HH:mm");
    EXPECT_EQ(first["time"], Value(local.stringFromDate(NSDate::dateWithTimeIntervalSince1970(1457204400))));
    EXPECT_EQ(first.count(), 20u);

    EXPECT_EQ(store_.getnotUploadRunRecordList().count(), 1u);
    EXPECT_TRUE(store_.existInDB("1457290800000"));
    EXPECT_FALSE(store_.existInDB("1"));
    EXPECT_EQ(store_.getRidWithStarttime("1457290800000"), "r9");
    EXPECT_EQ(store_.getRidWithStarttime("1"), "");

    // Saving a stored start again only marks it and takes the new rid.
    store_.saveNewRunRecord(
        Value::dict({{"starttime", "1457290800000"}, {"rid", "r10"}, {"updatetime", "u2"}, {"km", "99"}}));
    records = store_.getRunRecordList();
    ASSERT_EQ(records.count(), 2u);
    EXPECT_EQ(records[0]["rid"], Value("r10"));
    EXPECT_EQ(records[0]["updatetime"], Value("u2"));
    EXPECT_EQ(records[0]["isupload"], Value("1"));
    // The second save carried km 99, but the stored distance stays empty: for a known start, the
    // run's own figures are not overwritten.
    EXPECT_EQ(records[0]["distance"], Value(""));
    EXPECT_EQ(store_.getnotUploadRunRecordList().count(), 0u);
    EXPECT_TRUE(store_.deleteRunRecord());
    EXPECT_EQ(store_.getRunRecordList().count(), 0u);
}

TEST_F(MaraDBTest, NotificationsComeDistinctNewestFirst) {
    // The mid is built from the date, so the last two inserts agree in all eight columns and count
    // as one. Three inserts give two results.
    for (const char* when : {"2016-01-01", "2016-02-01", "2016-02-01"})
        ASSERT_TRUE(store_.executeUpdateQuery(
            "insert into NOTIFY (mid,title,content,type,eid,pay_code,isread,updatetime) values (?,?,?,?,?,?,?,?)",
            {Value(std::string("m") + when), Value("t"), Value("c"), Value("1"), Value("e"), Value("p"), Value("0"),
             Value(when)}));
    const Value list = store_.getNotifyList();
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0]["updatetime"], Value("2016-02-01"));
    EXPECT_EQ(list[0].count(), 8u);
}

// A null connection is a valid state for the store: saves return quietly, lists are empty, checks
// answer false and the rid is an empty string.
TEST(MaraDBWithoutConnection, AnswersNothingAndBreaksNothing) {
    MaraDB store(nullptr);
    store.createTable();
    store.saveNewMatch(Value::dict({{"eid", "e"}}));
    store.saveNewRunRecord(Value::dict({{"starttime", "1"}}));
    EXPECT_EQ(store.getMatchList().count(), 0u);
    EXPECT_EQ(store.getRunRecordList().count(), 0u);
    EXPECT_FALSE(store.existInDB("1"));
    EXPECT_FALSE(store.deleteRunRecord());
    EXPECT_EQ(store.getRidWithStarttime("1"), "");
}

}  // namespace
