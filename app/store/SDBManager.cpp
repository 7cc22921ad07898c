#include "app/store/SDBManager.h"

#include "app/service/VornUnit.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"

namespace {

std::shared_ptr<SDBManager>& sharedManager() {
    static std::shared_ptr<SDBManager> manager;
    return manager;
}

}  // namespace

std::shared_ptr<SDBManager> SDBManager::defaultDBManager() {
    auto& manager = sharedManager();
    if (!manager) manager = std::make_shared<SDBManager>();
    return manager;
}

SDBManager::~SDBManager() {
    if (dataBase_) dataBase_->close();
}

int SDBManager::initializeDBWithName(const std::optional<std::string>& name) {
    if (!name) return -1;
    const std::string path = VornUnit::docmentsPath() + "/" + *name + ".sqlite";
    // Another file: the connection to the first one must not stay, or
    // what follows would land in the wrong database.
    if (dataBase_ && path != name_) {
        dataBase_->close();
        dataBase_.reset();
    }
    name_ = path;
    const bool existed = NSFileManager::defaultManager()->fileExistsAtPath(name_);
    // A database that does not open was neither found nor created.
    if (!connect()) return -1;
    DLog(existed ? "数据库已经存在" : "创建数据库成功");
    return existed ? 1 : 0;
}

bool SDBManager::connect() {
    if (name_.empty()) {  // no file named yet: SQLite would open a temporary one
        DLog("不能打开数据库");
        return false;
    }
    if (!dataBase_) dataBase_ = std::make_shared<SqliteDatabase>(name_);
    if (dataBase_->open()) return true;
    DLog("不能打开数据库");
    return false;
}

void SDBManager::close() {
    if (dataBase_) dataBase_->close();
    auto& manager = sharedManager();
    if (manager.get() == this) manager.reset();  // may end this object: nothing after it
}
