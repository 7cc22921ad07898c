// A database table as a query reply (78) carries it, read at a few times the
// reply's size whatever the reply holds.
//
// On the wire an empty cell is one bit, so a table kept as records of cells
// would cost some five hundred times its bytes (a wide table of empty cells).
// Here the table is flat: the cells' presence is a bitmap, and each cell that
// has a value is an offset and a length into one byte pool that also holds
// the column names. The reply is read twice, once to check it and count what
// it holds, once to fill storage reserved at its exact size: nothing is
// allocated for a reply that turns out malformed, and nothing grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/netkit/BitStream.h"
#include "platform/netkit/LightweightDatabase.h"

namespace netkit {

class ReceivedDatabaseTable {
public:
    // Reads a table written by DatabaseTable::Serialize. False, with the
    // table empty, when the stream is malformed or ends early.
    bool Read(BitStream& in);
    void Clear();

    size_t ColumnCount() const { return m_Columns.size(); }
    std::string_view ColumnName(size_t column) const;
    DatabaseCellType ColumnType(size_t column) const;
    size_t RowCount() const { return m_RowIDs.size(); }
    uint32_t RowID(size_t row) const { return row < m_RowIDs.size() ? m_RowIDs[row] : 0; }

    // True also for a row or column beyond the table.
    bool IsEmpty(size_t row, size_t column) const;
    // The value of a numeric column's cell; 0 when empty or of another type.
    double Numeric(size_t row, size_t column) const;
    // The bytes of a text (or binary) column's cell; empty when the cell is
    // empty or the column has another type.
    std::string_view Text(size_t row, size_t column) const;
    std::string_view Binary(size_t row, size_t column) const;

    // What the table's storage holds reserved, in bytes.
    size_t AllocatedBytes() const;

private:
    struct Column {
        uint32_t nameOffset = 0;
        uint16_t nameLength = 0;
        DatabaseCellType type = kCellNumeric;
    };
    struct Cell {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Counts;
    bool Walk(BitStream& in, Counts& counts, bool store);
    const Cell* Find(size_t row, size_t column) const;
    std::string_view BytesOf(const Cell& cell) const;

    std::vector<Column> m_Columns;
    std::vector<uint32_t> m_RowIDs;
    std::vector<uint32_t> m_RowFirstCell;  // index of each row's first cell with a value
    std::vector<uint64_t> m_Present;       // one bit per cell, row by row
    std::vector<Cell> m_Cells;             // the cells with a value, in order
    std::vector<uint8_t> m_Bytes;          // names, numbers (8 bytes each), texts, binaries
};

}  // namespace netkit
