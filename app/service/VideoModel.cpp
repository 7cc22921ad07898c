/*
 * Fills video records from reply dictionaries by way of one table that pairs each reply key with
 * the member it sets. The single-record factory makes a default model and hands it to
 * setKeyValues, which passes the table to the shared mapping template; the array factory leaves
 * the whole array to another template.
 */
#include "app/service/VideoModel.h"

#include "app/service/ModelMapping.h"

namespace {

using M = VideoModel;
// A new member needs an entry here to be filled from a reply. Key and member are separate, so a
// member can be renamed while its key text stays as the service sends it.
constexpr ModelField<M> kFields[] = {
    {"isneedlogin", &M::isneedlogin},   {"ok", &M::ok},
    {"ispraises", &M::ispraises},       {"isfavorite", &M::isfavorite},
    {"description", &M::description},   {"viewstotal", &M::viewstotal},
    {"coverimg", &M::coverimg},         {"playtime", &M::playtime},
    {"videocode", &M::videocode},       {"videoname", &M::videoname},
    {"likestotal", &M::likestotal},     {"videoimg", &M::videoimg},
    {"video4k", &M::video4k},           {"message", &M::message},
    {"videosd", &M::videosd},           {"code", &M::code},
    {"artistname", &M::artistname},     {"video2k", &M::video2k},
    {"sharecontent", &M::sharecontent},
};

}  // namespace

void VideoModel::setKeyValues(const Value& dictionary) { setModelValuesFromDictionary<M>(*this, dictionary, kFields); }

std::shared_ptr<VideoModel> VideoModel::objectWithKeyValues(const Value& dictionary) {
    auto model = std::make_shared<VideoModel>();
    model->setKeyValues(dictionary);
    return model;
}

std::vector<std::shared_ptr<VideoModel>> VideoModel::objectArrayWithKeyValuesArray(const Value& array) {
    return modelArrayWithKeyValuesArray<VideoModel>(array);
}
