#include "tools/service/Actions.h"

namespace velora::service
{

const Action* findAction(std::string_view handler, std::string_view name)
{
    static const std::vector<Action> all = []
    {
        std::vector<Action> a;
        for (auto list : {membersAccountActions, membersListActions, videoActions, appActions})
        {
            const std::vector<Action> part = list();
            a.insert(a.end(), part.begin(), part.end());
        }
        return a;
    }();
    for (const Action& a : all)
    {
        if (handler == a.handler && name == a.name)
            return &a;
    }
    return nullptr;
}

} // namespace velora::service
