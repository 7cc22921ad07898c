// SDBManager: one shared connection to a database file the caller names
// ("<Documents>/<name>.sqlite"), kept open from connect to close. MaraDB
// works on it.
//
// Not thread-safe: the main thread uses it.
#pragma once

#include "app/store/SqliteDatabase.h"

#include <memory>
#include <optional>
#include <string>

class SDBManager {
public:
    // The shared manager, made on first use; close() drops it, and the next
    // call makes a new one.
    static std::shared_ptr<SDBManager> defaultDBManager();

    // -1 for no name or a database that cannot be opened; otherwise 1 when
    // the file already existed ("数据库已经存在") and 0 when it was created
    // ("创建数据库成功").
    int initializeDBWithName(const std::optional<std::string>& name);
    // Makes the database object on first use and opens it ("不能打开数据库"
    // when that fails); whether it is open.
    bool connect();
    // Closes the database and drops the shared manager.
    void close();

    const std::string& name() const { return name_; }
    const std::shared_ptr<SqliteDatabase>& dataBase() const { return dataBase_; }

    SDBManager() = default;
    ~SDBManager();

private:
    std::string name_;
    std::shared_ptr<SqliteDatabase> dataBase_;
};
