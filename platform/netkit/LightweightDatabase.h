// The kit's lightweight database: tables of typed cells kept by a server,
// rows updated, removed and queried by clients. The client is a plugin that
// only sends; the answers (78 the table, 79 no such table, 80 wrong
// password) reach the caller as packets.
//
// Wire forms (after the identifier):
//   75 query:  table, password, version (3 bytes)
//   76 update: table, password, version, row mode (8 bits), has-row-ID flag,
//              row ID (32), cell count (8), cells
//   77 remove: table, password, row ID (32)
//   78 reply:  the table (DatabaseTable::Serialize; read by
//              ReceivedDatabaseTable)
// A cell is its column name, its type (8 bits), then a number (64-bit
// float), a text, or a binary of a 32-bit length and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netkit/RakPeerInterface.h"

namespace netkit {

// The longest table or column name, and the longest text cell, in bytes
// (exclusive: a name has at most 255).
constexpr size_t kMaxDatabaseNameBytes = 256;
constexpr size_t kMaxDatabaseTextBytes = 4096;

enum DatabaseCellType : uint8_t {
    kCellNumeric = 0,
    kCellText = 1,
    kCellBinary = 2,
};

struct DatabaseCell {
    bool isEmpty = true;
    double numeric = 0;
    std::string text;
    std::vector<uint8_t> binary;
};

struct DatabaseCellUpdate {
    std::string columnName;
    DatabaseCellType type = kCellNumeric;
    DatabaseCell value;
};

// A table as a reply carries it, for writing one: its columns, then rows of
// cells by position.
struct DatabaseTable {
    struct Column {
        std::string name;
        DatabaseCellType type = kCellNumeric;
    };
    struct Row {
        uint32_t rowID = 0;
        std::vector<DatabaseCell> cells;
    };
    std::vector<Column> columns;
    std::vector<Row> rows;

    void Serialize(BitStream& out) const;
};

void WriteDatabaseCell(BitStream& out, DatabaseCellType type, const DatabaseCell& cell);
bool ReadDatabaseCell(BitStream& in, DatabaseCellType type, DatabaseCell& cell);

class LightweightDatabaseClient : public PluginInterface2 {
public:
    bool QueryTable(const std::string& table, const std::string& password, const uint8_t (&version)[3],
                    const SystemAddress& server);
    bool UpdateRow(const std::string& table, const std::string& password, const uint8_t (&version)[3], uint8_t rowMode,
                   bool hasRowID, uint32_t rowID, const std::vector<DatabaseCellUpdate>& cells,
                   const SystemAddress& server);
    bool RemoveRow(const std::string& table, const std::string& password, uint32_t rowID, const SystemAddress& server);
};

}  // namespace netkit
