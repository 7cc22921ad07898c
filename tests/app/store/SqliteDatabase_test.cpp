// The SQLite wrapper: bound values, quoted identifiers, the statement cache.

#include "app/store/SqliteDatabase.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

namespace {

// Runs the SQLite wrapper against real files: values are bound, stored and read back, odd names
// are quoted, and statements move between the cache and open result sets. The fixture opens a
// fresh database for each test, while the last test builds its own to try paths that cannot be
// opened. A result set borrows its statement until it is destroyed, which the cache counts depend
// on.
class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db_.open()) << db_.lastErrorMessage(); }
    TemporarySandbox sandbox_;
    SqliteDatabase db_{sandbox_.documents() + "/wrapper.sqlite"};
};

TEST_F(SqliteDatabaseTest, ValuesTravelOnlyAsBoundArgumentsAndComeBackAsTheyWent) {
    // The column has no declared type, so SQLite applies no conversion on storing and each value
    // keeps the type it was bound with.
    ASSERT_TRUE(db_.executeUpdate("create table t (v)"));
    const Value values[] = {Value(42),
                            Value(2.5),
                            Value("it's \"quoted\"; drop table t; --"),
                            Value(Value::Bytes{0, 1, 255}),
                            Value(Value::Bytes{}),
                            Value(),
                            Value(true)};
    for (const Value& v : values)
        ASSERT_TRUE(db_.executeUpdate("insert into t (v) values (?)", {v})) << db_.lastErrorMessage();
    auto rows = db_.executeQuery("select v from t order by rowid");
    ASSERT_TRUE(rows);
    std::vector<Value> back;
    while (rows->next()) back.push_back(rows->objectForColumnIndex(0));
    // SQLite has no boolean type, so true comes back as the integer 1. The empty byte string must
    // stay distinct from null.
    const std::vector<Value> expected = {Value(42), Value(2.5), values[2], values[3], values[4], Value(), Value(1)};
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(db_.tableExists("T"));  // without regard to case

    // Wrong argument counts and broken statements fail plainly.
    EXPECT_FALSE(db_.executeUpdate("insert into t (v) values (?)", {}));
    EXPECT_FALSE(db_.executeUpdate("insert into nowhere values (1)"));
    EXPECT_FALSE(db_.lastErrorMessage().empty());
    EXPECT_EQ(db_.executeQuery("select from"), nullptr);
}

TEST_F(SqliteDatabaseTest, QuotedIdentifiersNameExactlyOneThing) {
    const std::string table = *sqliteQuotedIdentifier("a\"b; drop table x; --");
    EXPECT_EQ(table, "\"a\"\"b; drop table x; --\"");
    // The explicit length of 3 keeps the zero byte inside the string; a plain literal would end at
    // "a" and be a valid name. Names holding a zero byte get no quoted form at all.
    EXPECT_EQ(sqliteQuotedIdentifier(std::string("a\0b", 3)), std::nullopt);
    ASSERT_TRUE(db_.executeUpdate("create table " + table + " (\"c\")"));
    ASSERT_TRUE(db_.executeUpdate("insert into " + table + " (\"c\") values (?)", {Value(1)}));
    // tableExists takes the raw name, while SQL text needs the quoted one.
    EXPECT_TRUE(db_.tableExists("a\"b; drop table x; --"));
    // A quoted column that does not exist is an error, not the text "nope".
    EXPECT_EQ(db_.executeQuery("select \"nope\" from " + table), nullptr);
}

TEST_F(SqliteDatabaseTest, CachedStatementsAreReusedAndOpenResultsKeepTheirOwn) {
    db_.setShouldCacheStatements(true);
    ASSERT_TRUE(db_.executeUpdate("create table t (v)"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(db_.executeUpdate("insert into t values (?)", {Value(i)}));
    EXPECT_EQ(db_.cachedStatementCount(), 2u);  // the create and the insert, once each
    {
        // Both results share one SQL text and are open together. Running them on one statement
        // would let the second binding disturb the first, so each needs its own.
        auto first = db_.executeQuery("select v from t where v >= ? order by v", {Value(1)});
        auto second = db_.executeQuery("select v from t where v >= ? order by v", {Value(2)});
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->next());
        ASSERT_TRUE(second->next());
        EXPECT_EQ(first->objectForColumnIndex(0), Value(1));
        EXPECT_EQ(second->objectForColumnIndex(0), Value(2));
        // Statements in use are not counted: the create and the insert are still the only two in
        // the cache.
        EXPECT_EQ(db_.cachedStatementCount(), 2u);
    }
    EXPECT_EQ(db_.cachedStatementCount(), 4u);  // both back, ready for the next use
    // A reused statement must start afresh. With the old argument 1 or 2 still bound, the first
    // row could not be 0.
    auto again = db_.executeQuery("select v from t where v >= ? order by v", {Value(0)});
    ASSERT_TRUE(again && again->next());
    EXPECT_EQ(again->objectForColumnIndex(0), Value(0));

    // A result set may outlive its database's closing: it reads on safely,
    // and the file closes when it goes.
    db_.close();
    ASSERT_TRUE(again->next());
    EXPECT_EQ(again->objectForColumnIndex(0), Value(1));
    // The open result keeps reading, but the closed database accepts no new update or query.
    EXPECT_FALSE(db_.executeUpdate("insert into t values (9)"));
    EXPECT_EQ(db_.executeQuery("select 1"), nullptr);
}

TEST(SqliteDatabaseFiles, ReadOnlyNeverMakesAFile) {
    TemporarySandbox sandbox;
    SqliteDatabase db(sandbox.documents() + "/absent.sqlite");
    EXPECT_FALSE(db.openReadOnly());
    EXPECT_FALSE(std::filesystem::exists(sandbox.documents() + "/absent.sqlite"));
    std::filesystem::create_directory(sandbox.documents() + "/folder.sqlite");
    SqliteDatabase folder(sandbox.documents() + "/folder.sqlite");
    // Here the path exists but is a folder, so even a normal open fails and must leave a message.
    EXPECT_FALSE(folder.open());
    EXPECT_FALSE(folder.lastErrorMessage().empty());
}

}  // namespace
