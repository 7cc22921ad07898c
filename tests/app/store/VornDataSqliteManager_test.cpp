// The generic table manager: field lists, the insert rule, selects,
// changes, the migration and honest answers when nothing opens.

#include "app/store/VornDataSqliteManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

namespace {

// Runs the table manager against vornHouse.sqlite in a sandbox, together with the field list it
// keeps as a property list for a table. The fixture makes a "notes" table first, and its tests
// then insert, select, change and drop through the same manager. Inserts depend on the field list
// as well as on the table, so several tests check that the two appear together or not at all. The
// last two tests build their own managers, one for the migration between two files and one for a
// database that cannot be opened.
class VornDataSqliteManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_.emplace();
        // Each column is given as "name:type".
        manager_->createDBTableWithNameWithColumnName("notes", Value::array({"title:text", "count:integer"}));
    }
    VornDataSqliteManager& manager() { return *manager_; }
    bool tableExists(const std::string& table) {
        // The check opens its own connection, so it sees what is in the file and does not rely on
        // the manager's answers.
        SqliteDatabase check(VornDataSqliteManager::dbPath("vornHouse.sqlite"));
        return check.open() && check.tableExists(table);
    }

    // Declared before the manager and so destroyed after it: the folder is still there while the
    // manager goes.
    TemporarySandbox sandbox_;
    std::optional<VornDataSqliteManager> manager_;
};

TEST_F(VornDataSqliteManagerTest, CreatingATableWritesItsFieldListUpperCased) {
    // The list keeps the names in order and leaves out the types. Upper case lets inserts and
    // selects match names whatever case the caller uses.
    EXPECT_EQ(VornDataSqliteManager::getTableFields("notes"), Value::array({"TITLE", "COUNT"}));
    EXPECT_EQ(VornDataSqliteManager::tablePath("notes"), sandbox_.documents() + "/notes_infor.plist");
    EXPECT_EQ(VornDataSqliteManager::dbPath("vornHouse.sqlite"), sandbox_.documents() + "/vornHouse.sqlite");
    // A table that exists (whatever its case) is left alone, field list and all.
    manager().createDBTableWithNameWithColumnName("NOTES", Value::array({"other:text"}));
    EXPECT_EQ(VornDataSqliteManager::getTableFields("notes"), Value::array({"TITLE", "COUNT"}));
    // The list is looked up by the name as given, although SQLite treats "NOTES" and "notes" as
    // the same table.
    EXPECT_TRUE(VornDataSqliteManager::getTableFields("NOTES").isNull());
    // Columns without a type, or no columns, create nothing.
    manager().createDBTableWithNameWithColumnName("broken", Value::array({"title"}));
    manager().createDBTableWithNameWithColumnName("empty", Value::array());
    EXPECT_FALSE(tableExists("broken"));
    EXPECT_FALSE(tableExists("empty"));
    // A statement SQLite refuses (a column twice, a type that is no type)
    // creates no table, and so no field list an insert would trust.
    manager().createDBTableWithNameWithColumnName("twice", Value::array({"a:text", "A:text"}));
    manager().createDBTableWithNameWithColumnName("badtype", Value::array({"a:text) x"}));
    // In "twice" the names a and A are one column to SQLite. In "badtype" the text after the colon
    // would close the column list early. Each must leave neither table nor list, and the insert
    // must then be refused.
    for (const char* table : {"twice", "badtype"}) {
        EXPECT_FALSE(tableExists(table)) << table;
        EXPECT_TRUE(VornDataSqliteManager::getTableFields(table).isNull()) << table;
        EXPECT_FALSE(manager().insertTableWithValueDic(table, Value::dict({{"a", "x"}}))) << table;
    }
    // After all the refused creations the database information still names "notes".
    EXPECT_EQ(manager().getdbInfor()["name"].stringValue(), "notes");
}

TEST_F(VornDataSqliteManagerTest, AFieldListThatCannotBeWrittenCreatesNoTable) {
    // A folder where the list goes refuses the write: the table must not be
    // made without it, or every insert into it would be refused for ever.
    const std::string listPath = VornDataSqliteManager::tablePath("songs");
    // This turns the list's own path into a folder, so no file can be written there.
    ASSERT_TRUE(std::filesystem::create_directories(listPath + "/in-the-way"));
    manager().createDBTableWithNameWithColumnName("songs", Value::array({"title:text"}));
    EXPECT_FALSE(tableExists("songs"));

    // Once the list can be written, the same call makes a usable table.
    std::filesystem::remove_all(listPath);
    manager().createDBTableWithNameWithColumnName("songs", Value::array({"title:text"}));
    EXPECT_TRUE(tableExists("songs"));
    EXPECT_EQ(VornDataSqliteManager::getTableFields("songs"), Value::array({"TITLE"}));
    // An insert needs both the list and the table, so its success shows that the second attempt
    // made a matching pair.
    EXPECT_TRUE(manager().insertTableWithValueDic("songs", Value::dict({{"title", "a"}})));
}

TEST_F(VornDataSqliteManagerTest, InsertsAreCheckedAgainstTheFieldList) {
    EXPECT_TRUE(manager().insertTableWithValueDic("notes", Value::dict({{"title", "a"}})));
    // The key "Title" finds the column TITLE, since names are compared without regard to case.
    EXPECT_TRUE(manager().insertTableWithValueDic("notes", Value::dict({{"Title", "b"}, {"count", 2}})));
    // One unknown key refuses the whole row. The valid title "c" is not stored either, which is
    // why the count below is 2 and not 3.
    EXPECT_FALSE(manager().insertTableWithValueDic("notes", Value::dict({{"title", "c"}, {"nope", 1}})));
    EXPECT_FALSE(manager().insertTableWithValueDic("notes", Value::dict()));
    // Without a field list there is nothing to check the names against, so the insert is refused.
    EXPECT_FALSE(manager().insertTableWithValueDic("unlisted", Value::dict({{"title", "d"}})));
    EXPECT_EQ(manager().tableDataCount("notes"), 2);
    EXPECT_EQ(manager().tableDataCount(""), 0);
}

TEST_F(VornDataSqliteManagerTest, SelectsByAllOrderFieldsConditionAndLike) {
    // The rows go in with counts 3, 1, 2, so neither the titles nor the counts are in order
    // already and a missing sort would show.
    for (const auto& [title, count] : {std::pair{"pear", 3}, {"apple", 1}, {"grape", 2}})
        ASSERT_TRUE(manager().insertTableWithValueDic("notes", Value::dict({{"title", title}, {"count", count}})));

    EXPECT_EQ(manager().selectAllDataFromTable("notes").count(), 3u);
    // Sorting by count ascends: apple 1, grape 2, pear 3. The caller may write the column in lower
    // case, while the keys of the result are in upper case.
    const Value ordered = manager().selectDataFromTableWithOrderbyField("notes", "count");
    EXPECT_EQ(ordered[0]["TITLE"], Value("apple"));
    EXPECT_EQ(ordered[2]["TITLE"], Value("pear"));
    // Without a sort the rows come in insertion order, so index 1 is apple. The row holds the
    // requested column and no COUNT.
    EXPECT_EQ(manager().selectDataFromTableWithFieldNames("notes", Value::array({"title"}))[1],
              Value::dict({{"TITLE", "apple"}}));

    const Value found = manager().selectDataFromTableWithField("notes", Value::dict({{"title", "grape"}}));
    ASSERT_EQ(found.count(), 1u);
    EXPECT_EQ(found[0]["COUNT"], Value(2));
    // No match is answered with null, not with an empty array, so callers of this select must
    // expect both kinds of value.
    EXPECT_TRUE(manager().selectDataFromTableWithField("notes", Value::dict({{"title", "kiwi"}})).isNull());
    EXPECT_EQ(manager().selectDataFromTableWithFieldWithfieldNames("notes", Value::dict({{"count", 3}}),
                                                                   Value::array({"TITLE"})),
              Value::array({Value::dict({{"TITLE", "pear"}})}));
    // The text may stand anywhere in the value: "ap" is found in apple and in grape, but not in
    // pear.
    EXPECT_EQ(manager().selectDataFromTableWithSelectCondition("notes", Value::dict({{"title", "ap"}})).count(), 2u);
    // An empty condition selects nothing; it does not mean every row.
    EXPECT_TRUE(manager().selectDataFromTableWithSelectCondition("notes", Value::dict()).isNull());

    // A condition value is a value, never SQL.
    EXPECT_TRUE(manager().selectDataFromTableWithField("notes", Value::dict({{"title", "x' or '1'='1"}})).isNull());
    // A name that is no column is an error, answered with no rows.
    EXPECT_EQ(manager().selectDataFromTableWithFieldNames("notes", Value::array({"missing"})).count(), 0u);
}

TEST_F(VornDataSqliteManagerTest, UpdatesDeletesAndDrops) {
    ASSERT_TRUE(manager().insertTableWithValueDic("notes", Value::dict({{"title", "a"}, {"count", 1}})));
    ASSERT_TRUE(manager().insertTableWithValueDic("notes", Value::dict({{"title", "b"}, {"count", 1}})));
    // The first dictionary picks the rows and the second holds the new values. Swapping them would
    // look for COUNT 5 and set the title.
    EXPECT_TRUE(
        manager().updateTableWithFieldNewVale("notes", Value::dict({{"TITLE", "a"}}), Value::dict({{"COUNT", 5}})));
    EXPECT_EQ(manager().selectDataFromTableWithField("notes", Value::dict({{"title", "a"}}))[0]["COUNT"], Value(5));
    // An empty condition is refused, so a forgotten filter cannot change the whole table. The same
    // rule holds for eraseTableWithFieldName below.
    EXPECT_FALSE(manager().updateTableWithFieldNewVale("notes", Value::dict(), Value::dict({{"COUNT", 5}})));
    EXPECT_FALSE(
        manager().updateTableWithFieldNewVale("notes", Value::dict({{"nope", "a"}}), Value::dict({{"COUNT", 5}})));

    EXPECT_TRUE(manager().eraseTableWithFieldName("notes", Value::dict({{"title", "a"}})));
    EXPECT_EQ(manager().tableDataCount("notes"), 1);
    EXPECT_FALSE(manager().eraseTableWithFieldName("notes", Value::dict()));
    // Erasing removes the rows but keeps the table, as the insert two lines on shows by
    // succeeding.
    EXPECT_TRUE(manager().eraseTable("notes"));
    EXPECT_EQ(manager().tableDataCount("notes"), 0);
    EXPECT_TRUE(manager().excutePureSql("insert into notes (TITLE) values ('c')"));
    EXPECT_FALSE(manager().excutePureSql("insert into nowhere values (1)"));
    EXPECT_TRUE(manager().dropTable("notes"));
    // Once the table is gone, dropping, deleting and erasing it answer false, so a caller can tell
    // that nothing was there to change.
    EXPECT_FALSE(manager().dropTable("notes"));
    EXPECT_FALSE(manager().deleteTable("notes"));
    EXPECT_FALSE(manager().eraseTable("notes"));
}

TEST_F(VornDataSqliteManagerTest, NamesFromCallersAreIdentifiersOnly) {
    // Put between plain quotes, this name would end the identifier early and run the drop. It has
    // to be quoted with its inner quote doubled.
    const std::string hostile = "x\"; drop table notes; --";
    manager().createDBTableWithNameWithColumnName(hostile, Value::array({"a\"b:text"}));
    EXPECT_TRUE(manager().insertTableWithValueDic(hostile, Value::dict({{"a\"b", "v"}})));
    // The column a"b comes back as A"B: upper-casing applies to odd names as well, and the quote
    // is kept.
    EXPECT_EQ(manager().selectAllDataFromTable(hostile), Value::array({Value::dict({{"A\"B", "v"}})}));
    EXPECT_TRUE(tableExists("notes"));  // still there
}

TEST_F(VornDataSqliteManagerTest, TableNamesStayInsideDocumentsAsFileNames) {
    const std::string hostile = "../../escaped";
    manager().createDBTableWithNameWithColumnName(hostile, Value::array({"title:text"}));
    EXPECT_FALSE(std::filesystem::exists(sandbox_.folder() + "/escaped_infor.plist"));
    // Each slash becomes %2F, so the dots are just part of one file name and the path stays in the
    // documents folder. Callers go on using the raw table name.
    EXPECT_EQ(VornDataSqliteManager::tablePath(hostile), sandbox_.documents() + "/..%2F..%2Fescaped_infor.plist");
    EXPECT_EQ(VornDataSqliteManager::getTableFields(hostile), Value::array({"TITLE"}));
    EXPECT_TRUE(manager().insertTableWithValueDic(hostile, Value::dict({{"title", "v"}})));
    EXPECT_EQ(manager().tableDataCount(hostile), 1);

    // A field list an older version wrote under a raw name that needs
    // escaping now (but named no other folder) is still found.
    const std::string percent = "a%b";
    manager().createDBTableWithNameWithColumnName(percent, Value::array({"title:text"}));
    // Moving the list from its escaped name to the raw one recreates the older layout, so the
    // reads below succeed only if the raw name is tried too.
    std::filesystem::rename(VornDataSqliteManager::tablePath(percent), sandbox_.documents() + "/a%b_infor.plist");
    EXPECT_EQ(VornDataSqliteManager::getTableFields(percent), Value::array({"TITLE"}));
    EXPECT_TRUE(manager().insertTableWithValueDic(percent, Value::dict({{"title", "v"}})));
}

TEST_F(VornDataSqliteManagerTest, PureSqlRunsOneStatementOrNothing) {
    // The first statement is valid by itself, so a runner that executed it before noticing the
    // second would leave a row; the count of 0 below rules that out.
    EXPECT_FALSE(
        manager().excutePureSql("insert into notes (TITLE) values ('a'); insert into notes (TITLE) values ('b')"));
    EXPECT_FALSE(manager().excutePureSql("insert into notes (TITLE) values ('a'); drop table notes"));
    EXPECT_EQ(manager().tableDataCount("notes"), 0) << "nothing of a refused text ran";
    EXPECT_TRUE(tableExists("notes"));
    // A closing semicolon, white space and comments are no second statement.
    EXPECT_TRUE(manager().excutePureSql("insert into notes (TITLE) values ('c');  -- done\n"));
    EXPECT_EQ(manager().tableDataCount("notes"), 1);
}

TEST(VornDataSqliteMigration, TablesAddedOrDroppedByTheNewerSetOnly) {
    TemporarySandbox sandbox;
    // The newer file is the pattern and the existing one is brought into line with it. At first
    // they hold A, B, C against A, B, that is 3 tables against 2.
    const std::string newer = sandbox.documents() + "/new.sqlite";
    const std::string existing = sandbox.documents() + "/vornHouse.sqlite";
    {
        SqliteDatabase db(newer);
        ASSERT_TRUE(db.open());
        for (const char* sql : {"create table A (x)", "create table B (y)", "create table C (z text, w integer)"})
            ASSERT_TRUE(db.executeUpdate(sql));
        SqliteDatabase old(existing);
        ASSERT_TRUE(old.open());
        ASSERT_TRUE(old.executeUpdate("create table A (x)"));
        ASSERT_TRUE(old.executeUpdate("create table B (y)"));
        ASSERT_TRUE(old.executeUpdate("insert into A values ('kept')"));
    }
    // The block above has ended, so both set-up connections are closed before the manager works on
    // the files.
    VornDataSqliteManager manager;
    manager.isChangeSqliteTablesCurrentSqliteDocPath(newer, existing);
    EXPECT_TRUE(manager.selectAllDataFromTable("C").isArray());
    // The row survives because A is in both files. Its key is a lower-case "x" since this table
    // was made with plain SQL and not by the manager.
    EXPECT_EQ(manager.selectAllDataFromTable("A"), Value::array({Value::dict({{"x", "kept"}})}));
    // Two values fit only if C was made with both its columns, z and w. The row also means that C
    // is not empty when it is dropped later.
    ASSERT_TRUE(manager.excutePureSql("insert into C values ('new', 1)"));

    {
        SqliteDatabase db(newer);
        ASSERT_TRUE(db.open());
        // Dropping C and adding D leaves 3 tables on each side. The comparison starts from the
        // counts, so equal counts end it before any names matter.
        ASSERT_TRUE(db.executeUpdate("drop table C"));
        ASSERT_TRUE(db.executeUpdate("create table D (q)"));
    }
    // Same number of tables, other names: nothing changes.
    manager.isChangeSqliteTablesCurrentSqliteDocPath(newer, existing);
    EXPECT_TRUE(manager.selectAllDataFromTable("C").isArray());
    EXPECT_EQ(manager.selectAllDataFromTable("D").count(), 0u);

    // Fewer tables in the newer: what it lacks is dropped.
    {
        SqliteDatabase db(newer);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("drop table D"));
    }
    // Now the newer file has A and B, 2 tables against 3, so C is dropped from the existing file
    // together with its row.
    manager.isChangeSqliteTablesCurrentSqliteDocPath(newer, existing);
    SqliteDatabase check(existing);
    ASSERT_TRUE(check.open());
    EXPECT_FALSE(check.tableExists("C"));
    EXPECT_TRUE(check.tableExists("A"));

    // A newer file that is not there is not made.
    manager.isChangeSqliteTablesCurrentSqliteDocPath(sandbox.documents() + "/absent.sqlite", existing);
    EXPECT_FALSE(std::filesystem::exists(sandbox.documents() + "/absent.sqlite"));
}

TEST(VornDataSqliteUnopenable, EveryOperationSaysItDidNothing) {
    TemporarySandbox sandbox;
    // A folder at the database's own path makes every attempt to open it fail.
    ASSERT_TRUE(std::filesystem::create_directories(sandbox.documents() + "/vornHouse.sqlite"));
    // A valid field list is written by hand, so the refused insert below is due to the database
    // and not to a missing list.
    ASSERT_TRUE(writeToFileAtomically(Value::array({"TITLE"}), VornDataSqliteManager::tablePath("notes"), true));
    VornDataSqliteManager manager;
    EXPECT_FALSE(manager.dbCanOpen());
    const Value condition = Value::dict({{"title", "a"}});
    // Null sets a failed select apart from an empty table, which would give an array without rows.
    EXPECT_TRUE(manager.selectAllDataFromTable("notes").isNull());
    EXPECT_TRUE(manager.selectDataFromTableWithField("notes", condition).isNull());
    EXPECT_TRUE(manager.selectDataFromTableWithSelectCondition("notes", condition).isNull());
    EXPECT_TRUE(manager.getdbInfor().isNull());
    EXPECT_FALSE(manager.insertTableWithValueDic("notes", condition));
    EXPECT_FALSE(manager.updateTableWithFieldNewVale("notes", condition, condition));
    EXPECT_FALSE(manager.eraseTableWithFieldName("notes", condition));
    EXPECT_FALSE(manager.eraseTable("notes"));
    EXPECT_FALSE(manager.dropTable("notes"));
    EXPECT_FALSE(manager.deleteTable("notes"));
    EXPECT_FALSE(manager.excutePureSql("delete from notes"));
    // The count has no separate value for failure: 0 is also what an empty table gives, so
    // dbCanOpen is the way to tell them apart.
    EXPECT_EQ(manager.tableDataCount("notes"), 0);
    // A creation that cannot reach the database must not leave a field list behind, or the list
    // would describe a table that does not exist.
    manager.createDBTableWithNameWithColumnName("other", Value::array({"a:text"}));
    EXPECT_TRUE(VornDataSqliteManager::getTableFields("other").isNull());
}

}  // namespace
