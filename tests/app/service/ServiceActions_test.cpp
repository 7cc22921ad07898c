// The action catalogue against the stand-in service's own table.

#include "app/service/ServiceActions.h"
#include "tests/app/service/AppServiceTestSupport.h"
#include "tools/service/Actions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ServiceCatalogue, EveryActionIsOneTheServiceServesAndTheOtherWayRound) {
    std::set<std::pair<std::string, std::string>> catalogued;
    for (const ServiceAction* action : ServiceActions::all()) {
        EXPECT_NE(velora::service::findAction(serviceHandlerName(action->handler), action->name), nullptr)
            << serviceHandlerName(action->handler) << "/" << action->name;
        EXPECT_TRUE(catalogued.emplace(serviceHandlerName(action->handler), std::string(action->name)).second)
            << action->name << " twice";
    }
    std::set<std::pair<std::string, std::string>> served;
    for (const auto& list : {velora::service::membersAccountActions(), velora::service::membersListActions(),
                             velora::service::videoActions(), velora::service::appActions()})
        for (const auto& action : list) served.emplace(action.handler, action.name);
    EXPECT_EQ(catalogued, served);
}

TEST(ServiceCatalogue, AddressesAndPages) {
    TemporarySandbox sandbox;
    ScopedEnvironment root("VELORA_SERVICE_ROOT", std::string("http://127.0.0.1:9/"));
    EXPECT_EQ(serviceActionAddress(ServiceActions::logon),
              "http://127.0.0.1:9/services/_Interface/MembersHandler/logon");
    EXPECT_EQ(serviceHandlerAddress(ServiceHandler::AdvManagement) + "GetStartAdvs",
              serviceActionAddress(ServiceActions::GetStartAdvs));
    EXPECT_EQ(serviceStaticFileAddress(kServiceARPack), "http://127.0.0.1:9/apps/gs61.zip");
    EXPECT_EQ(ServiceActions::Column.parameters, (std::vector<std::string_view>{"chid", "page"}));

    struct Page {
        std::size_t held;
        long pageSize;
        const char* page;
    };
    const Page pages[] = {{20, 10, "3"}, {0, 10, "1"}, {25, 10, "3"}, {20, 0, "1"}, {5, -1, "1"}};
    for (const Page& p : pages) EXPECT_EQ(servicePageAfter(p.held, p.pageSize), p.page) << p.held << "/" << p.pageSize;
}

}  // namespace
