#include "tools/service/ServiceOptions.h"

#include <system_error>

namespace velora::service
{

std::filesystem::path defaultDataDir()
{
    // The build copies the fixtures next to the program; a program run from
    // a copy elsewhere still finds the source tree's.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
    {
        const std::filesystem::path beside = program.parent_path() / "velora-service-data";
        if (std::filesystem::is_regular_file(beside / "videos.json", ec))
            return beside;
    }
    return VELORA_SERVICE_SOURCE_DATA;
}

} // namespace velora::service
