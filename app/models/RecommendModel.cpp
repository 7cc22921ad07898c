/*
 * Builds recommend records from reply dictionaries. The single-object factory goes through
 * setKeyValues and its field table, and the array version leaves the iteration to the shared
 * mapping template.
 */
#include "app/models/RecommendModel.h"

#include "app/service/ModelMapping.h"

namespace {

using M = RecommendModel;
// The compiler checks the member pointers but not the key texts: a misspelt key still builds and
// its member is simply not filled from the reply.
constexpr ModelField<M> kFields[] = {
    {"videocode", &M::videocode},     {"videoname", &M::videoname},       {"videourl", &M::videourl},
    {"videourl4k", &M::videourl4k},   {"videoimg", &M::videoimg},         {"coverimg", &M::coverimg},
    {"artistname", &M::artistname},   {"playtime", &M::playtime},         {"viewstotal", &M::viewstotal},
    {"likestotal", &M::likestotal},   {"isfavorite", &M::isfavorite},     {"ispraises", &M::ispraises},
    {"isneedlogin", &M::isneedlogin}, {"sharecontent", &M::sharecontent}, {"infotype", &M::infotype},
};

}  // namespace

void RecommendModel::setKeyValues(const Value& dictionary) {
    setModelValuesFromDictionary<M>(*this, dictionary, kFields);
}

// Each call makes a new record, so two calls with one dictionary give independent objects.
std::shared_ptr<RecommendModel> RecommendModel::objectWithKeyValues(const Value& dictionary) {
    auto model = std::make_shared<RecommendModel>();
    model->setKeyValues(dictionary);
    return model;
}

std::vector<std::shared_ptr<RecommendModel>> RecommendModel::objectArrayWithKeyValuesArray(const Value& array) {
    return modelArrayWithKeyValuesArray<RecommendModel>(array);
}
