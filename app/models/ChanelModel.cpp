/*
 * Fills a channel record from a reply dictionary: the factory creates an empty record and hands
 * the dictionary to the setter, which maps it through one key-to-member table.
 */
#include "app/models/ChanelModel.h"

#include "app/service/ModelMapping.h"

namespace {

using M = ChanelModel;
constexpr ModelField<M> kFields[] = {{"channelid", &M::channelid}, {"channelname", &M::channelname}};

}  // namespace

void ChanelModel::setKeyValues(const Value& dictionary) { setModelValuesFromDictionary<M>(*this, dictionary, kFields); }

std::shared_ptr<ChanelModel> ChanelModel::objectWithKeyValues(const Value& dictionary) {
    auto model = std::make_shared<ChanelModel>();
    model->setKeyValues(dictionary);
    return model;
}
