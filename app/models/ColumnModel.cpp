/*
 * Turns reply dictionaries into column records, singly or as a list. Both the setter and the
 * factory rely on one table that pairs each reply key with a member.
 */
#include "app/models/ColumnModel.h"

#include "app/service/ModelMapping.h"

namespace {

using M = ColumnModel;
// Rows are tied to members by pointer, so their order is free; a new member stays at its default
// until it gets a row here.
constexpr ModelField<M> kFields[] = {
    {"colid", &M::colid},           {"columnname", &M::columnname}, {"columnintro", &M::columnintro},
    {"coverimg", &M::coverimg},     {"videoimg", &M::videoimg},     {"videourl", &M::videourl},
    {"videourl4k", &M::videourl4k}, {"playtime", &M::playtime},     {"viewstotal", &M::viewstotal},
    {"likestotal", &M::likestotal}, {"isfavorite", &M::isfavorite}, {"ispraises", &M::ispraises},
    {"isfollow", &M::isfollow},     {"isartister", &M::isartister}, {"isneedlogin", &M::isneedlogin},
    {"infosource", &M::infosource}, {"newscount", &M::newscount},   {"sharecontent", &M::sharecontent},
    {"infotype", &M::infotype},
};

}  // namespace

void ColumnModel::setKeyValues(const Value& dictionary) { setModelValuesFromDictionary<M>(*this, dictionary, kFields); }

// The result is never null: a dictionary without known keys still yields a record.
std::shared_ptr<ColumnModel> ColumnModel::objectWithKeyValues(const Value& dictionary) {
    auto model = std::make_shared<ColumnModel>();
    model->setKeyValues(dictionary);
    return model;
}

std::vector<std::shared_ptr<ColumnModel>> ColumnModel::objectArrayWithKeyValuesArray(const Value& array) {
    return modelArrayWithKeyValuesArray<ColumnModel>(array);
}
