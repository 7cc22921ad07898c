/*
 * Writes the three database requests and the cells and tables of a reply, and reads single cells
 * back. Each request method fills a BitStream in a fixed field order and sends it reliably to the
 * server, so true means the request was handed on, not that the server carried it out. A cell does
 * not say its own type: the reader must be given the type the writer used.
 */
#include "platform/netkit/LightweightDatabase.h"

namespace netkit {

void WriteDatabaseCell(BitStream& out, DatabaseCellType type, const DatabaseCell& cell) {
    out.WriteBit(cell.isEmpty);
    if (cell.isEmpty) return;
    switch (type) {
    case kCellNumeric: out.Write(cell.numeric); break;
    case kCellText: out.EncodeString(cell.text, kMaxDatabaseTextBytes); break;
    case kCellBinary:
        out.Write(uint32_t(cell.binary.size()));
        out.WriteBytes(cell.binary.data(), cell.binary.size());
        break;
    }
}

// Replaces the cell at once, so after a failure it holds defaults or a part of what was read,
// never its old value.
bool ReadDatabaseCell(BitStream& in, DatabaseCellType type, DatabaseCell& cell) {
    cell = DatabaseCell();
    bool empty = true;
    if (!in.ReadBit(empty)) return false;
    cell.isEmpty = empty;
    if (empty) return true;
    switch (type) {
    case kCellNumeric: return in.Read(cell.numeric);
    case kCellText: return in.DecodeString(cell.text, kMaxDatabaseTextBytes);
    case kCellBinary: {
        // The check below multiplies in 64 bits: a length of 0x20000000 times 8 would wrap to 0 in
        // 32 bits and pass. It comes before the resize, so a bad length allocates nothing.
        uint32_t length = 0;
        // The length comes from the wire: it must fit what is left.
        if (!in.Read(length) || uint64_t(length) * 8 > in.GetNumberOfUnreadBits()) return false;
        cell.binary.resize(length);
        return in.ReadBytes(cell.binary.data(), length);
    }
    }
    // Reached by a type byte that is none of the three.
    return false;
}

void DatabaseTable::Serialize(BitStream& out) const {
    out.Write(uint16_t(columns.size()));
    for (const Column& column : columns) {
        out.EncodeString(column.name, kMaxDatabaseNameBytes);
        out.Write(uint8_t(column.type));
    }
    out.Write(uint32_t(rows.size()));
    for (const Row& row : rows) {
        out.Write(row.rowID);
        // Cells go by position, with one per column: a row of 2 cells under 3 columns gets an
        // empty third, and cells past the last column are left out.
        for (size_t i = 0; i < columns.size(); ++i)
            WriteDatabaseCell(out, columns[i].type, i < row.cells.size() ? row.cells[i] : DatabaseCell());
    }
}

bool LightweightDatabaseClient::QueryTable(const std::string& table, const std::string& password,
                                           const uint8_t (&version)[3], const SystemAddress& server) {
    if (!m_Peer) return false;
    BitStream out;
    out.Write(uint8_t(ID_DATABASE_QUERY_REQUEST));
    out.EncodeString(table, kMaxDatabaseNameBytes);
    out.EncodeString(password, kMaxDatabaseNameBytes);
    out.WriteBytes(version, 3);
    return m_Peer->Send(out, kHighPriority, kReliableOrdered, 0, server);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& table, const std::string& password,
                                          const uint8_t (&version)[3], uint8_t rowMode, bool hasRowID, uint32_t rowID,
                                          const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& server) {
    // The count below is one byte: 256 cells would be announced as 0.
    if (!m_Peer || cells.size() > 255) return false;
    BitStream out;
    out.Write(uint8_t(ID_DATABASE_UPDATE_ROW));
    out.EncodeString(table, kMaxDatabaseNameBytes);
    out.EncodeString(password, kMaxDatabaseNameBytes);
    out.WriteBytes(version, 3);
    out.Write(rowMode);
    out.WriteBit(hasRowID);
    // Written even when hasRowID is false, so that the cell count keeps its place.
    out.Write(rowID);
    out.Write(uint8_t(cells.size()));
    for (const DatabaseCellUpdate& cell : cells) {
        out.EncodeString(cell.columnName, kMaxDatabaseNameBytes);
        out.Write(uint8_t(cell.type));
        WriteDatabaseCell(out, cell.type, cell.value);
    }
    return m_Peer->Send(out, kHighPriority, kReliableOrdered, 0, server);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, const std::string& password, uint32_t rowID,
                                          const SystemAddress& server) {
    if (!m_Peer) return false;
    BitStream out;
    out.Write(uint8_t(ID_DATABASE_REMOVE_ROW));
    out.EncodeString(table, kMaxDatabaseNameBytes);
    out.EncodeString(password, kMaxDatabaseNameBytes);
    out.Write(rowID);
    return m_Peer->Send(out, kHighPriority, kReliableOrdered, 0, server);
}

}  // namespace netkit
