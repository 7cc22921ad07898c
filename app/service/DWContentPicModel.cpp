/*
 * Fills the content-detail record from its reply. One table covers both the item's fields and the
 * reply's status fields, so a single pass over the dictionary sets them together.
 */
#include "app/service/DWContentPicModel.h"

#include "app/service/ModelMapping.h"

namespace {

using M = DWContentPicModel;
// The member's type selects the kind of field: code and infoid are integers, ok and ispraises are
// flags, and imglist is a raw Value whose entries callers must read by key themselves.
constexpr ModelField<M> kFields[] = {
    {"addtime", &M::addtime},
    {"atlas", &M::atlas},
    {"code", &M::code},
    {"imglist", &M::imglist},
    {"infoid", &M::infoid},
    {"infotitle", &M::infotitle},
    {"ispraises", &M::ispraises},
    {"likestotal", &M::likestotal},
    {"message", &M::message},
    {"ok", &M::ok},
    {"sharecontent", &M::sharecontent},
    {"shareicon", &M::shareicon},
    {"shareurl", &M::shareurl},
    {"textcontent", &M::textcontent},
    {"videoimg", &M::videoimg},
    {"videourl", &M::videourl},
    {"vrcode", &M::vrcode},
};

}  // namespace

void DWContentPicModel::setKeyValues(const Value& dictionary) {
    setModelValuesFromDictionary<M>(*this, dictionary, kFields);
}

std::shared_ptr<DWContentPicModel> DWContentPicModel::objectWithKeyValues(const Value& dictionary) {
    auto model = std::make_shared<DWContentPicModel>();
    model->setKeyValues(dictionary);
    return model;
}

// The template argument names the record type to build.
std::vector<std::shared_ptr<DWContentPicModel>> DWContentPicModel::objectArrayWithKeyValuesArray(const Value& array) {
    return modelArrayWithKeyValuesArray<DWContentPicModel>(array);
}
