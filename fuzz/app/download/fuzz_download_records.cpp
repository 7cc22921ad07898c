// Arbitrary bytes as the stored download records ("download" and
// "downloadFinish", keyed archives of DownloadModel by video code), read
// back as the download screens read them. Records of another class, fields
// of another type and missing fields must come out as records with empty
// fields or no record, never as a crash; a record that reads must archive
// and read back to the same fields.
#include "app/download/DownloadModel.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/KeyedArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (setDebugLogSink([](const std::string&) {}), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Value archive = NSKeyedUnarchiver::unarchiveObjectWithData(bytes);
    for (const auto& [code, model] : NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(archive))
    {
        if (!model)
            continue;
        (void)model->progress();
        (void)model->fieldDictionary();
        const Value again = NSKeyedArchiver::encodeObject(*model);
        auto back = NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Value::dict({{code, again}}));
        if (back.size() != 1 || !back[0].second)
            abort();
        for (int i = 0; i < DownloadModel::kFieldCount; ++i)
        {
            const auto field = static_cast<DownloadModel::Field>(i);
            if (back[0].second->field(field) != model->field(field))
                abort();
        }
    }
    return 0;
}
