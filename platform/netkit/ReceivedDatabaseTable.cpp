#include "platform/netkit/ReceivedDatabaseTable.h"

#include <bit>
#include <cstring>
#include <limits>

namespace netkit {

namespace {
// The fewest bits a column (name length, type) and a row (ID, one flag per
// column) take.
constexpr uint64_t kMinReceivedColumnBits = 16 + 8;
constexpr uint64_t kMinReceivedRowBits = 32;
}  // namespace

struct ReceivedDatabaseTable::Counts {
    size_t columns = 0;
    size_t rows = 0;
    size_t cells = 0;
    size_t bytes = 0;
};

void ReceivedDatabaseTable::Clear() {
    // Released, not only emptied: a table read again starts from nothing.
    std::vector<Column>().swap(m_Columns);
    std::vector<uint32_t>().swap(m_RowIDs);
    std::vector<uint32_t>().swap(m_RowFirstCell);
    std::vector<uint64_t>().swap(m_Present);
    std::vector<Cell>().swap(m_Cells);
    std::vector<uint8_t>().swap(m_Bytes);
}

bool ReceivedDatabaseTable::Read(BitStream& in) {
    Clear();
    // Offsets into the pool are 32-bit: a reply beyond that is not one.
    if (in.GetNumberOfUnreadBits() / 8 >= std::numeric_limits<uint32_t>::max()) return false;
    size_t start = in.GetReadOffset();
    Counts counts;
    if (!Walk(in, counts, false)) {
        in.SetReadOffset(start);
        return false;
    }
    m_Columns.reserve(counts.columns);
    m_RowIDs.reserve(counts.rows);
    m_RowFirstCell.reserve(counts.rows);
    m_Present.assign((uint64_t(counts.rows) * counts.columns + 63) / 64, 0);
    m_Cells.reserve(counts.cells);
    m_Bytes.reserve(counts.bytes);
    in.SetReadOffset(start);
    Counts stored;
    Walk(in, stored, true);
    return true;
}

bool ReceivedDatabaseTable::Walk(BitStream& in, Counts& counts, bool store) {
    // Takes `length` bytes from the stream into the pool (or past them).
    auto takeBytes = [&](size_t length, uint32_t& offset) {
        offset = uint32_t(counts.bytes);
        if (length == 0) return true;
        counts.bytes += length;
        if (!store) return in.IgnoreBytes(length);
        m_Bytes.resize(counts.bytes);
        return in.ReadBytes(m_Bytes.data() + offset, length);
    };
    auto fits = [&](uint64_t bits) { return bits <= in.GetNumberOfUnreadBits(); };
    uint16_t columnCount = 0;
    if (!in.Read(columnCount) || !fits(uint64_t(columnCount) * kMinReceivedColumnBits)) return false;
    counts.columns = columnCount;
    std::vector<uint8_t> types(columnCount);
    for (size_t c = 0; c < columnCount; ++c) {
        uint16_t length = 0;
        Column column;
        if (!in.Read(length) || length >= kMaxDatabaseNameBytes || !fits(uint64_t(length) * 8) ||
            !takeBytes(length, column.nameOffset) || !in.Read(types[c]) || types[c] > kCellBinary)
            return false;
        column.nameLength = length;
        column.type = DatabaseCellType(types[c]);
        if (store) m_Columns.push_back(column);
    }
    uint32_t rowCount = 0;
    if (!in.Read(rowCount) || !fits(uint64_t(rowCount) * (kMinReceivedRowBits + columnCount))) return false;
    counts.rows = rowCount;
    for (size_t r = 0; r < rowCount; ++r) {
        uint32_t rowID = 0;
        if (!in.Read(rowID)) return false;
        if (store) {
            m_RowIDs.push_back(rowID);
            m_RowFirstCell.push_back(uint32_t(counts.cells));
        }
        for (size_t c = 0; c < columnCount; ++c) {
            bool empty = true;
            if (!in.ReadBit(empty)) return false;
            if (empty) continue;
            Cell cell;
            switch (types[c]) {
            case kCellNumeric: cell.length = 8; break;
            case kCellText: {
                uint16_t length = 0;
                if (!in.Read(length) || length >= kMaxDatabaseTextBytes) return false;
                cell.length = length;
                break;
            }
            default: {
                uint32_t length = 0;
                if (!in.Read(length)) return false;
                cell.length = length;
                break;
            }
            }
            if (!fits(uint64_t(cell.length) * 8) || !takeBytes(cell.length, cell.offset)) return false;
            if (store) {
                size_t bit = r * columnCount + c;
                m_Present[bit / 64] |= uint64_t(1) << (bit % 64);
                m_Cells.push_back(cell);
            }
            ++counts.cells;
        }
    }
    return true;
}

const ReceivedDatabaseTable::Cell* ReceivedDatabaseTable::Find(size_t row, size_t column) const {
    size_t columns = m_Columns.size();
    if (row >= m_RowIDs.size() || column >= columns) return nullptr;
    size_t first = row * columns, bit = first + column;
    if (!(m_Present[bit / 64] >> (bit % 64) & 1)) return nullptr;
    // The cell's place among the row's cells with a value: the set bits
    // before it in the row.
    size_t index = m_RowFirstCell[row];
    for (size_t at = first; at < bit;) {
        size_t word = at / 64, shift = at % 64, take = std::min<size_t>(64 - shift, bit - at);
        uint64_t bits = m_Present[word] >> shift;
        if (take < 64) bits &= (uint64_t(1) << take) - 1;
        index += size_t(std::popcount(bits));
        at += take;
    }
    return &m_Cells[index];
}

std::string_view ReceivedDatabaseTable::BytesOf(const Cell& cell) const {
    return {reinterpret_cast<const char*>(m_Bytes.data()) + cell.offset, cell.length};
}

std::string_view ReceivedDatabaseTable::ColumnName(size_t column) const {
    if (column >= m_Columns.size()) return {};
    const Column& c = m_Columns[column];
    return {reinterpret_cast<const char*>(m_Bytes.data()) + c.nameOffset, c.nameLength};
}

DatabaseCellType ReceivedDatabaseTable::ColumnType(size_t column) const {
    return column < m_Columns.size() ? m_Columns[column].type : kCellNumeric;
}

bool ReceivedDatabaseTable::IsEmpty(size_t row, size_t column) const { return Find(row, column) == nullptr; }

double ReceivedDatabaseTable::Numeric(size_t row, size_t column) const {
    const Cell* cell = ColumnType(column) == kCellNumeric ? Find(row, column) : nullptr;
    if (!cell) return 0;
    // The wire's big-endian bits of the double.
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits = bits << 8 | m_Bytes[cell->offset + i];
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string_view ReceivedDatabaseTable::Text(size_t row, size_t column) const {
    const Cell* cell = ColumnType(column) == kCellText ? Find(row, column) : nullptr;
    return cell ? BytesOf(*cell) : std::string_view();
}

std::string_view ReceivedDatabaseTable::Binary(size_t row, size_t column) const {
    const Cell* cell = ColumnType(column) == kCellBinary ? Find(row, column) : nullptr;
    return cell ? BytesOf(*cell) : std::string_view();
}

size_t ReceivedDatabaseTable::AllocatedBytes() const {
    return m_Columns.capacity() * sizeof(Column) + m_RowIDs.capacity() * sizeof(uint32_t) +
           m_RowFirstCell.capacity() * sizeof(uint32_t) + m_Present.capacity() * sizeof(uint64_t) +
           m_Cells.capacity() * sizeof(Cell) + m_Bytes.capacity();
}

}  // namespace netkit
