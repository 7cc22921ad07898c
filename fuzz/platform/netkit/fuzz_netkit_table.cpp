// A database query reply as the master server sends it: the table read
// into its flat storage, every cell of the first columns looked at as the
// host list does, and storage within a few bytes per input byte; then the
// same bytes read as a row update's cells.
#include <cstdint>
#include <cstdlib>

#include "platform/netkit/ReceivedDatabaseTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    netkit::BitStream in(data, size);
    netkit::ReceivedDatabaseTable table;
    if (table.Read(in))
    {
        if (table.AllocatedBytes() > 4 * size + 64)
            abort();
        size_t columns = table.ColumnCount() < 16 ? table.ColumnCount() : 16;
        for (size_t row = 0; row < table.RowCount(); ++row)
            for (size_t column = 0; column < columns; ++column)
            {
                bool empty = table.IsEmpty(row, column);
                size_t bytes = table.Text(row, column).size() + table.Binary(row, column).size();
                if (empty && (bytes != 0 || table.Numeric(row, column) != 0))
                    abort();
            }
    }
    else if (table.AllocatedBytes() != 0 || table.RowCount() != 0)
        abort();
    in.ResetReadPointer();
    netkit::DatabaseCell cell;
    for (int type = 0; netkit::ReadDatabaseCell(in, netkit::DatabaseCellType(type % 3), cell); ++type)
        if (cell.binary.size() > size || cell.text.size() >= netkit::kMaxDatabaseTextBytes)
            abort();
    return 0;
}
