/*
 * Creates the shared instance on the first call; later calls return the same one.
 */
#include "app/frame/OrientationsManeger.h"

std::shared_ptr<OrientationsManeger> OrientationsManeger::getInstance() {
    static const auto instance = std::make_shared<OrientationsManeger>();
    return instance;
}
