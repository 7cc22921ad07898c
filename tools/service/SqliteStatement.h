// One prepared SQLite statement. Every value reaches SQL through a bound
// parameter; no statement text is ever built from request data.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velora::service
{

class SqliteStatement
{
public:
    // Throws std::runtime_error when the text does not compile.
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bindBlob(int index, std::string_view bytes);
    SqliteStatement& bindNull(int index);

    // True while rows come; false when done. Throws on errors.
    bool step();
    // Runs a statement that returns no rows.
    void run()
    {
        while (step())
        {
        }
    }

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace velora::service
