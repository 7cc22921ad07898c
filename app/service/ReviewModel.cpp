#include "app/service/ReviewModel.h"

#include "app/service/ModelMapping.h"

namespace {

using M = ReviewModel;
constexpr ModelField<M> kFields[] = {
    {"nickname", &M::nickname},
    {"photo", &M::photo},
    {"commentcontent", &M::commentcontent},
    {"submittimes", &M::submittimes},
};

}  // namespace

void ReviewModel::setKeyValues(const Value& dictionary) { setModelValuesFromDictionary<M>(*this, dictionary, kFields); }

std::shared_ptr<ReviewModel> ReviewModel::objectWithKeyValues(const Value& dictionary) {
    auto model = std::make_shared<ReviewModel>();
    model->setKeyValues(dictionary);
    return model;
}

std::vector<std::shared_ptr<ReviewModel>> ReviewModel::objectArrayWithKeyValuesArray(const Value& array) {
    return modelArrayWithKeyValuesArray<ReviewModel>(array);
}
