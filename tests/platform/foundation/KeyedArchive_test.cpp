#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/AtomicFile.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

// A record shaped like the application's download item: text fields that
// may be absent, read back through initWithCoder.
class TestRecord : public NSCoding {
public:
    std::optional<std::string> name;
    std::optional<std::string> code;
    long long size = 0;
    bool finished = false;

    std::string classForCoder() const override { return "TestRecord"; }
    void encodeWithCoder(NSCoder& coder) const override {
        if (name) coder.encodeObjectForKey(Value(*name), "name");
        if (code) coder.encodeObjectForKey(Value(*code), "code");
        coder.encodeIntegerForKey(size, "size");
        coder.encodeBoolForKey(finished, "finished");
    }
    bool initWithCoder(const NSCoder& coder) override {
        if (coder.containsValueForKey("name")) name = coder.decodeObjectForKey("name").text();
        if (coder.containsValueForKey("code")) code = coder.decodeObjectForKey("code").text();
        size = coder.decodeIntegerForKey("size");
        finished = coder.decodeBoolForKey("finished");
        return true;
    }
};

// A class that reads itself in a constructor and holds another object.
class TestSession : public NSCoding {
public:
    TestSession() = default;
    explicit TestSession(const NSCoder& coder)
        : account(coder.decodeObjectForKey("account").text()),
          latest(coder.decodeObjectOfClassForKey<TestRecord>("latest")) {}

    std::string account;
    std::shared_ptr<TestRecord> latest;

    std::string classForCoder() const override { return "TestSession"; }
    void encodeWithCoder(NSCoder& coder) const override {
        coder.encodeObjectForKey(Value(account), "account");
        coder.encodeObjectForKey(latest, "latest");
    }
};

std::shared_ptr<TestRecord> record(std::string name, std::string code, long long size) {
    auto r = std::make_shared<TestRecord>();
    r->name = std::move(name);
    r->code = std::move(code);
    r->size = size;
    return r;
}

}  // namespace

TEST(KeyedArchive, ValueTreeRoundTrip) {
    TemporaryFolder dir;
    Value tree = Value::dict({{"useraccounts", "13800000000"},
                              {"isAreadyLoggin", true},
                              {"count", 3},
                              {"ratio", 0.25},
                              {"photo", Value()},  // a null from a reply survives
                              {"blob", Value::data(std::string_view("\x00\x01", 2))},
                              {"when", Value::date(1433147400.5)},
                              {"list", Value::array({1, "two", Value::array({})})}});
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(tree, dir / "MRUserInfo"));
    Value back = NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "MRUserInfo");
    EXPECT_EQ(back, tree);
    EXPECT_EQ(back.allKeys(), tree.allKeys());
    EXPECT_TRUE(back["count"].isInteger());
    EXPECT_TRUE(back["isAreadyLoggin"].isBool());
    EXPECT_TRUE(back.containsKey("photo"));
    EXPECT_TRUE(back["photo"].isNull());

    // A text root and a root of nothing.
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(Value("guide"), dir / "guide"));
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "guide").text(), "guide");
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(Value(), dir / "nothing"));
    EXPECT_TRUE(NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "nothing").isNull());
}

TEST(KeyedArchive, ObjectsArraysAndDictionariesOfObjects) {
    TemporaryFolder dir;
    auto a = record("first", "v1", 250);
    a->finished = true;
    auto b = std::make_shared<TestRecord>();  // every field absent
    std::vector<std::shared_ptr<TestRecord>> list{a, b};
    std::vector<std::pair<std::string, std::shared_ptr<TestRecord>>> byCode{{"v9", a}, {"v1", b}};

    Value root = Value::dict(
        {{"list", NSKeyedArchiver::encodeArray(list)}, {"byCode", NSKeyedArchiver::encodeDictionary(byCode)}});
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(root, dir / "download"));
    Value back = NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "download");

    auto records = NSKeyedUnarchiver::decodeArrayOfClass<TestRecord>(back["list"]);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->name, "first");
    EXPECT_EQ(records[0]->code, "v1");
    EXPECT_EQ(records[0]->size, 250);
    EXPECT_TRUE(records[0]->finished);
    EXPECT_FALSE(records[1]->name);
    EXPECT_FALSE(records[1]->code);

    auto keyed = NSKeyedUnarchiver::decodeDictionaryOfClass<TestRecord>(back["byCode"]);
    ASSERT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed[0].first, "v9");  // in the order they were archived
    EXPECT_EQ(keyed[0].second->name, "first");
    EXPECT_EQ(keyed[1].first, "v1");
}

TEST(KeyedArchive, NestedObjectsAndDecodingConstructor) {
    TemporaryFolder dir;
    TestSession session;
    session.account = "user@example.com";
    session.latest = record("clip", "c7", 12);
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(session, dir / "session"));

    Value back = NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "session");
    auto restored = NSKeyedUnarchiver::decodeObjectOfClass<TestSession>(back);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->account, "user@example.com");
    ASSERT_TRUE(restored->latest);
    EXPECT_EQ(restored->latest->code, "c7");

    // Asking for the wrong class, or decoding a plain value, gives nothing.
    EXPECT_FALSE(NSKeyedUnarchiver::decodeObjectOfClass<TestRecord>(back));
    EXPECT_FALSE(NSKeyedUnarchiver::decodeObjectOfClass<TestRecord>(Value::dict({{"name", "x"}})));
    EXPECT_FALSE(NSKeyedUnarchiver::decodeObjectOfClass<TestRecord>(Value("text")));
    // A missing nested object stays missing.
    session.latest = nullptr;
    auto empty = NSKeyedUnarchiver::decodeObjectOfClass<TestSession>(NSKeyedArchiver::encodeObject(session));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->latest);
}

TEST(KeyedArchive, ReservedFieldKeysAreRefused) {
    LogCapture log;
    NSCoder coder;
    coder.encodeObjectForKey(Value("Other"), "$class");
    EXPECT_FALSE(coder.containsValueForKey("$class"));
    EXPECT_EQ(log.DebugLogLines().size(), 1u);
}

TEST(KeyedArchive, MissingFileReadsAsNothingSilently) {
    TemporaryFolder dir;
    LogCapture log;
    EXPECT_TRUE(NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "never-written").isNull());
    EXPECT_TRUE(log.DebugLogLines().empty());
}

TEST(KeyedArchive, CorruptOrTruncatedFilesReadAsNothingWithOneError) {
    TemporaryFolder dir;
    Value tree = Value::dict({{"list", NSKeyedArchiver::encodeArray(std::vector{record("a", "1", 1)})}});
    std::string good = *NSKeyedArchiver::archivedDataWithRootObject(tree);
    std::string flipped = good;
    for (std::size_t i = flipped.size() - 32; i < flipped.size(); ++i) flipped[i] = '\xff';  // trailer
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() - 10)},
        {"header only", good.substr(0, 8)},
        {"trailer overwritten", flipped},
        {"empty", ""},
        {"text", "not an archive at all"},
        {"another property list", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>data</key>"
                                  "<string>x</string></dict></plist>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeFile(dir / "download", bytes);
        LogCapture log;
        EXPECT_TRUE(NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "download").isNull());
        EXPECT_EQ(log.DebugLogLines().size(), 1u);
        EXPECT_TRUE(NSKeyedUnarchiver::unarchiveObjectWithData(bytes).isNull());
    }
    // Every cut of a good archive reads whole or as nothing, never as a crash.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        LogCapture quiet;
        Value v = NSKeyedUnarchiver::unarchiveObjectWithData(good.substr(0, cut));
        EXPECT_TRUE(v.isNull() || v == tree) << cut;
    }
}

TEST(KeyedArchive, FailedWriteKeepsTheOldArchive) {
    TemporaryFolder dir;
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(Value("old"), dir / "holdlook"));
    setAtomicWriteHookForTesting([](const std::string&) { return false; });
    std::string error;
    EXPECT_FALSE(NSKeyedArchiver::archiveRootObjectToFile(Value("new"), dir / "holdlook", &error));
    setAtomicWriteHookForTesting(nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(dir / "holdlook").text(), "old");
}

namespace {

unsigned modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

}  // namespace

// Archives hold the session token: other users of the machine must not
// read them, nor list the folder they are in.
TEST(KeyedArchive, ArchivesAreOwnerOnlyAndReadBackWhole) {
    TemporaryFolder dir;
    const std::string documents = dir / "Documents";
    ASSERT_EQ(::mkdir(documents.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 0755), 0);  // whatever the umask
    const std::string path = documents + "/MRUserInfo";
    const Value user = Value::dict({{"useraccounts", "fan01"}, {"usersign", "6f1d0c"}});

    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(user, path));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(documents), 0700u);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(path), user);
}

// A file that was written with wider permissions (before archives were
// owner-only, or copied in by hand) is tightened at its next read or write.
TEST(KeyedArchive, WiderArchivesAreTightenedWhenReadOrWritten) {
    TemporaryFolder dir;
    const std::string written = dir / "MRUserInfo";
    const std::string read = dir / "downloadFinish";
    for (const std::string& path : {written, read}) {
        ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(Value("before"), path));
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);

    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(read).text(), "before");
    EXPECT_EQ(modeOf(read), 0600u);
    EXPECT_EQ(modeOf(dir.path()), 0700u);

    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_TRUE(NSKeyedArchiver::archiveRootObjectToFile(Value("after"), written));
    EXPECT_EQ(modeOf(written), 0600u);
    EXPECT_EQ(modeOf(dir.path()), 0700u);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(written).text(), "after");
}
