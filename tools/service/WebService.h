// The stand-in web service: a loopback HTTP server that answers the
// application's signed action requests from fixtures and a small state,
// serves the share page, the AR pack and generated pictures, and can be
// told to fail.
//
//   POST services/_Interface/<handler>/<action>   the actions (signed forms)
//   GET  apps/index.html, apps/gs61.zip            share page, AR pack (ranges)
//   GET  images/<name>.jpg, photos/<id>.jpg        generated and uploaded pictures
//   GET  media/<name>.mp4                          videos of the media folder, if given (ranges)
//   POST _control/fault, _control/file-fault, _control/reset
//                                                  failures to play (FaultControl.h)
//   GET  _control/outbox?useraccounts=...          the last verification code sent
//
// It serves on its own threads from start() to stop(); tests run it
// in-process on port 0, the velora-service program runs it until a signal.
#pragma once

#include "tools/service/ServiceOptions.h"

#include <memory>
#include <string>

namespace velora::service
{

class WebService
{
public:
    explicit WebService(ServiceOptions options);
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // Listens on 127.0.0.1 and loads the fixtures and the state (the AR pack
    // is made on its first download). False, with the reason in error, when
    // any of it fails.
    bool start(std::string& error);
    // Ends the serving; waits for requests under way (delays end at once).
    void stop();

    int port() const;
    // "http://127.0.0.1:<port>/", the root every address of the replies uses.
    std::string root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velora::service
