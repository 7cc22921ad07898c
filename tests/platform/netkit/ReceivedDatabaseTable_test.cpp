// The query reply's table as read: every cell as the writer wrote it,
// malformed replies refused with nothing kept, and storage of a few bytes
// per reply byte whatever the reply's shape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/netkit/LightweightDatabase.h"
#include "platform/netkit/ReceivedDatabaseTable.h"

using namespace netkit;

namespace {

DatabaseCell Numeric(double value) {
    DatabaseCell cell;
    cell.isEmpty = false;
    cell.numeric = value;
    return cell;
}

DatabaseCell Text(const std::string& value) {
    DatabaseCell cell;
    cell.isEmpty = false;
    cell.text = value;
    return cell;
}

DatabaseCell Binary(const std::vector<uint8_t>& value) {
    DatabaseCell cell;
    cell.isEmpty = false;
    cell.binary = value;
    return cell;
}

// Columns of every type; rows with values, empty cells and short rows.
DatabaseTable MixedTable() {
    DatabaseTable table;
    table.columns = {{"NAT", kCellNumeric}, {"Game name", kCellText}, {"IP address", kCellBinary}, {"", kCellText}};
    table.rows.push_back({7, {Numeric(1), Text("My Game"), Binary({'1', '0', 0, 0}), Text("")}});
    table.rows.push_back({8, {DatabaseCell(), DatabaseCell(), DatabaseCell(), DatabaseCell()}});
    table.rows.push_back({0xFFFFFFFFu, {Numeric(-2.5), DatabaseCell(), Binary({})}});
    table.rows.push_back({9, {DatabaseCell(), Text(std::string(4095, 'x')), DatabaseCell(), Text("last")}});
    return table;
}

std::vector<uint8_t> BytesOf(const DatabaseTable& table) {
    BitStream out;
    table.Serialize(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

bool ReadBytes(ReceivedDatabaseTable& table, const std::vector<uint8_t>& bytes) {
    BitStream in(bytes.data(), bytes.size());
    return table.Read(in);
}

void ExpectEmpty(const ReceivedDatabaseTable& table) {
    EXPECT_EQ(table.ColumnCount(), 0u);
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_EQ(table.AllocatedBytes(), 0u);
}

}  // namespace

TEST(ReceivedDatabaseTable, EveryCellReadsAsTheWriterWroteIt) {
    DatabaseTable written = MixedTable();
    ReceivedDatabaseTable read;
    ASSERT_TRUE(ReadBytes(read, BytesOf(written)));
    ASSERT_EQ(read.ColumnCount(), written.columns.size());
    for (size_t c = 0; c < written.columns.size(); ++c) {
        EXPECT_EQ(read.ColumnName(c), written.columns[c].name);
        EXPECT_EQ(read.ColumnType(c), written.columns[c].type);
    }
    ASSERT_EQ(read.RowCount(), written.rows.size());
    for (size_t r = 0; r < written.rows.size(); ++r) {
        EXPECT_EQ(read.RowID(r), written.rows[r].rowID);
        for (size_t c = 0; c < written.columns.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            DatabaseCell cell = c < written.rows[r].cells.size() ? written.rows[r].cells[c] : DatabaseCell();
            EXPECT_EQ(read.IsEmpty(r, c), cell.isEmpty);
            EXPECT_EQ(read.Numeric(r, c), written.columns[c].type == kCellNumeric ? cell.numeric : 0.0);
            EXPECT_EQ(read.Text(r, c), written.columns[c].type == kCellText ? cell.text : std::string());
            EXPECT_EQ(std::string(read.Binary(r, c)), written.columns[c].type == kCellBinary
                                                          ? std::string(cell.binary.begin(), cell.binary.end())
                                                          : std::string());
        }
    }
    // Beyond the table: empty.
    EXPECT_TRUE(read.IsEmpty(0, 4));
    EXPECT_TRUE(read.IsEmpty(4, 0));
    EXPECT_EQ(read.Numeric(9, 0), 0.0);
}

TEST(ReceivedDatabaseTable, AReplyCutAnywhereIsRefusedAndKeepsNothing) {
    std::vector<uint8_t> bytes = BytesOf(MixedTable());
    ReceivedDatabaseTable table;
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        ASSERT_FALSE(ReadBytes(table, cut)) << length;
        ExpectEmpty(table);
    }
    // A table read before is dropped by a malformed one.
    ASSERT_TRUE(ReadBytes(table, bytes));
    EXPECT_FALSE(ReadBytes(table, {0, 1}));
    ExpectEmpty(table);
}

TEST(ReceivedDatabaseTable, CountsAndLengthsBeyondTheReplyAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"65535 columns in 4 bytes", {0xFF, 0xFF, 0, 0}},
        {"a column name of 256 bytes", {0, 1, 1, 0, 0, 0, 0}},
        {"a column of type 3", {0, 1, 0, 0, 3, 0, 0, 0, 0}},
        {"4 billion rows", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        // One text column, one row whose cell says 4096 bytes.
        {"a text of 4096 bytes", {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0x08, 0x00, 0}},
        // One binary column, one row whose cell says 4 GB.
        {"a binary of 4 GB", {0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceivedDatabaseTable table;
        EXPECT_FALSE(ReadBytes(table, c.bytes));
        ExpectEmpty(table);
    }
}

// Replies of about 1 MiB in the shapes that cost most per byte: storage
// stays within four bytes per reply byte (records of cells would take some
// five hundred).
TEST(ReceivedDatabaseTable, StorageIsAFewBytesPerReplyByteWhateverTheShape) {
    struct Shape {
        const char* what;
        size_t columns;
        DatabaseCellType type;
        size_t rows;
        bool filled;
    };
    const Shape shapes[] = {
        {"2,008 rows of 4,096 empty cells", 4096, kCellNumeric, 2008, false},
        {"empty texts", 64, kCellText, 7600, true},
        {"numbers", 16, kCellNumeric, 7800, true},
        {"empty binaries", 64, kCellBinary, 3900, true},
        {"rows without columns", 0, kCellNumeric, 260000, false},
        {"columns without rows", 65535, kCellBinary, 0, false},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Written as Serialize writes it, one cell at a time: the writer's
        // own records of a million cells would not fit a test.
        BitStream out;
        out.Write(uint16_t(shape.columns));
        for (size_t c = 0; c < shape.columns; ++c) {
            out.EncodeString("", kMaxDatabaseNameBytes);
            out.Write(uint8_t(shape.type));
        }
        out.Write(uint32_t(shape.rows));
        DatabaseCell cell;
        if (shape.filled) cell = shape.type == kCellNumeric ? Numeric(3) : Text("");
        for (size_t r = 0; r < shape.rows; ++r) {
            out.Write(uint32_t(r));
            for (size_t c = 0; c < shape.columns; ++c) WriteDatabaseCell(out, shape.type, cell);
        }
        std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        ASSERT_GT(bytes.size(), 190000u);
        ReceivedDatabaseTable read;
        ASSERT_TRUE(ReadBytes(read, bytes));
        EXPECT_EQ(read.RowCount(), shape.rows);
        double perByte = double(read.AllocatedBytes()) / double(bytes.size());
        RecordProperty(shape.what, std::to_string(perByte));
        EXPECT_LE(perByte, 4.0);
    }
}
