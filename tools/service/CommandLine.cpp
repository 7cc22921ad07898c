/*
 * Turns the environment and the arguments into ServiceOptions. parseCommandLine() applies the
 * environment first and then the arguments from left to right, so an argument beats a variable and
 * a later option beats an earlier one. It stops at the first mistake and returns with error set
 * and the options filled only up to that point, so a caller has to look at error before using
 * them.
 */
#include "tools/service/CommandLine.h"

#include <charconv>

namespace velora::service
{

namespace
{

// Writes port only on success. from_chars() stops at the first character that is no digit, so
// "80x" is caught by ptr != end, while "-1" and "70000" parse and fail the range.
bool parsePort(const std::string& text, int& port)
{
    int value = -1;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::function<const char*(const char*)>& getEnv)
{
    CommandLine result;
    ServiceOptions& o = result.options;
    if (getEnv)
    {
        // A variable that is set but empty counts as unset and leaves the default in place.
        if (const char* v = getEnv("VELORA_APP_ID"); v && *v)
            o.appId = v;
        if (const char* v = getEnv("VELORA_SIGN_KEY"); v && *v)
            o.signKey = v;
    }

    for (std::size_t i = 0; i < args.size(); ++i)
    {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Splits at the first "=", so "--state=a=b" gives the value "a=b". Without the leading
        // "--" the argument stays whole and ends up as an unknown option.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        if (name == "--help" || name == "-h")
        {
            // Parsing goes on, so a mistake after --help still sets error.
            result.showHelp = true;
            continue;
        }
        const bool known = name == "--port" || name == "--data" || name == "--state" || name == "--app-id" ||
                           name == "--sign-key" || name == "--media";
        if (!known)
        {
            result.error = "unknown option " + name;
            return result;
        }
        if (!hasValue)
        {
            if (i + 1 >= args.size())
            {
                result.error = "missing value after " + name;
                return result;
            }
            value = args[++i];
        }
        if (name == "--port")
        {
            if (!parsePort(value, o.port))
            {
                result.error = "--port needs a number from 0 to 65535";
                return result;
            }
        }
        else if (value.empty())
        {
            result.error = name + " needs a value";
            return result;
        }
        else if (name == "--data")
        {
            o.dataDir = value;
        }
        else if (name == "--state")
        {
            o.statePath = value;
        }
        else if (name == "--app-id")
        {
            o.appId = value;
        }
        else if (name == "--media")
        {
            o.mediaDir = value;
        }
        else
        {
            // This branch is --sign-key by elimination: an option added to known without a branch
            // of its own would overwrite the key.
            o.signKey = value;
        }
    }
    return result;
}

std::string usageText()
{
    // The port 8790 is written out here and has to follow kDefaultPort.
    return "usage: velora-service [--port N] [--data DIR] [--state FILE] [--media DIR] [--app-id ID] [--sign-key KEY]\n"
           "  --port N        port on 127.0.0.1 (default 8790; 0 chooses a free one)\n"
           "  --data DIR      fixture folder (default: the one next to the program)\n"
           "  --state FILE    SQLite file for accounts and lists (default: a temporary one)\n"
           "  --media DIR     videos served at videos/NAME.mp4 and media/NAME.mp4 (default: none)\n"
           "  --app-id ID     application id the requests must carry (or VELORA_APP_ID)\n"
           "  --sign-key KEY  signing key of the requests (or VELORA_SIGN_KEY)\n"
           "The address is printed on one line once the service listens.\n"
           "SIGINT or SIGTERM end it.\n";
}

} // namespace velora::service
