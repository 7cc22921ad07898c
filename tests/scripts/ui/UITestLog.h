// Captures what the UI assembly logs, for one test.
#pragma once

#include <string>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"

namespace KovexEngine::UI
{
// Replaces the shared log functions while it lives and puts the old ones back when destroyed. The
// lambdas hold this object's address, so it must stay where it was built; nested instances must
// end in reverse order.
class UITestLog
{
public:
    UITestLog()
    {
        m_Saved = UILog();
        UILog().logError = [this](const std::string& message) { errors.push_back(message); };
        UILog().logException = [this](const std::exception_ptr&, ICanvasElement& context)
        { exceptions.push_back(context.Describe()); };
        UILog().logWarning = [this](const std::string& message, Object*) { warnings.push_back(message); };
        UILog().logErrorFor = [this](const std::string& message, Object* context)
        {
            // The message joins the plain errors too, so positions in errors and errorContexts
            // need not match.
            errors.push_back(message);
            errorContexts.push_back(context);
        };
    }
    ~UITestLog() { UILog() = m_Saved; }
    std::vector<std::string> errors, exceptions, warnings;
    std::vector<Object*> errorContexts; // of the errors logged with one

private:
    UILogSink m_Saved;
};
}
