// velora-service: the stand-in web service as a program, for `make run`,
// the shell test and manual use with curl. Prints its address on one line
// once it listens, logs one line per request to stderr, and ends cleanly on
// SIGINT or SIGTERM.

#include "tools/service/CommandLine.h"
#include "tools/service/WebService.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <string>

int main(int argc, char** argv)
{
    using namespace velora::service;

    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine line = parseCommandLine(args, [](const char* name) { return std::getenv(name); });
    if (line.showHelp)
    {
        std::cout << usageText();
        return 0;
    }
    if (!line.error.empty())
    {
        std::cerr << "velora-service: " << line.error << "\n" << usageText();
        return 2;
    }
    line.options.log = [](std::string_view text)
    {
        std::cerr << "velora-service: " + std::string(text) + "\n" << std::flush; // one write per line
    };

    // The signals are taken by sigwait below, so every thread started from
    // here on must have them blocked; a peer closing early must not end us.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    WebService service(line.options);
    std::string error;
    if (!service.start(error))
    {
        std::cerr << "velora-service: " << error << std::endl;
        return 1;
    }
    std::cout << "velora-service listening on " << service.root() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    std::cerr << "velora-service: stopping" << std::endl;
    service.stop();
    return 0;
}
