// What the detail buttons read of the three records a detail screen is
// opened with (a recommended item, a column item, or a "Detail" reply).
#pragma once

#include "app/download/DownloadModel.h"
#include "app/models/ColumnModel.h"
#include "app/models/RecommendModel.h"
#include "app/service/VideoModel.h"

#include <memory>
#include <string>
#include <variant>

using DetailItem = std::variant<std::monostate, std::shared_ptr<RecommendModel>, std::shared_ptr<ColumnModel>,
                                std::shared_ptr<VideoModel>>;

struct DetailItemFields {
    std::string name, image, cover, code, url4k, url2k, share;
    bool favourite = false;
    bool known = false;  // false: none of the three records
};

DetailItemFields detailItemFields(const DetailItem& item);
