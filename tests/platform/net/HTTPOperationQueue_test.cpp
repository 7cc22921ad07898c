// The operation queue: how many run at once, in what order the waiting
// ones start, and what cancelling does to each.
#include "platform/net/HTTPOperationQueue.h"

#include "platform/net/HTTPOperation.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace nettest;

namespace {

// One running slot is filled with a request the server holds, four more are queued behind it, and
// one of these is cancelled. Opening the gate then lets the rest run one after another, so the
// order of arrival at the server is the order in which the queue started them.
TEST(HTTPOperationQueue, RunsOneAtATimeInPriorityOrderAndCancelsWaitingOnesUnstarted) {
    Gate first;
    std::mutex mutex;
    std::vector<std::string> arrivals;
    LoopbackServer server([&](httplib::Server& s) {
        // One route serves all names: the expression captures the word after the slash, and
        // matches[1] gives it back.
        s.Get(R"(/(\w+))", [&](const httplib::Request& request, httplib::Response& response) {
            {
                // The lock ends before the wait below. Held through it, the lock would block the
                // main loop's look at arrivals, and the gate would not be opened.
                std::lock_guard lock(mutex);
                arrivals.push_back(request.matches[1]);
            }
            if (request.matches[1] == "first") first.wait();
            response.set_content("ok", "text/plain");
        });
    });
    std::vector<std::string> completed;
    auto operationFor = [&](const std::string& name) {
        HTTPRequest request;
        request.URL = server.url("/" + name);
        auto operation = HTTPOperation::operationWithRequest(request);
        // The name is captured by value, as the handler runs long after the argument is gone.
        operation->setCompletionHandler([&completed, name](const HTTPOperationResult&) { completed.push_back(name); });
        return operation;
    };

    HTTPOperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.addOperation(operationFor("first"));
    // Only once the first request is at the server is the slot known to be taken, so what is added
    // next must wait.
    ASSERT_TRUE(runMainLoopUntil([&] {
        std::lock_guard lock(mutex);
        return !arrivals.empty();
    }));
    // Added as low, normal, dropped, high and expected as high, normal, low, so that neither the
    // order of adding nor its reverse would pass.
    queue.addOperation(operationFor("low"), HTTPQueuePriority::low);
    queue.addOperation(operationFor("normal"));
    auto dropped = operationFor("dropped");
    queue.addOperation(dropped);
    queue.addOperation(operationFor("high"), HTTPQueuePriority::high);
    // One running and four waiting: the count takes in both.
    EXPECT_EQ(queue.operationCount(), 5u);
    dropped->cancel();
    first.open();

    // Four completions, as the cancelled operation reports none, yet it too has to leave the queue
    // for the count to reach 0.
    ASSERT_TRUE(runMainLoopUntil([&] { return completed.size() == 4 && queue.operationCount() == 0; }));
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "high", "normal", "low"}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(arrivals, (std::vector<std::string>{"first", "high", "normal", "low"}));
    EXPECT_FALSE(dropped->isStarted());
}

// With four operations and two slots, the first starts and the last is still waiting when all are
// cancelled, so both kinds are covered.
TEST(HTTPOperationQueue, CancelAllStopsRunningAndWaitingOperations) {
    Gate gate;
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content("ok", "text/plain");
        });
    });
    HTTPOperationQueue queue;
    queue.setMaxConcurrentOperationCount(2);
    int called = 0;
    std::vector<std::shared_ptr<HTTPOperation>> operations;
    for (int i = 0; i < 4; ++i) {
        HTTPRequest request;
        request.URL = server.url("/held");
        operations.push_back(HTTPOperation::operationWithRequest(request));
        operations.back()->setCompletionHandler([&](const HTTPOperationResult&) { ++called; });
        queue.addOperation(operations.back());
    }
    queue.cancelAllOperations();
    // The gate is still shut, so the queue has to empty through the cancelling, not through
    // replies.
    ASSERT_TRUE(runMainLoopUntil([&] { return queue.operationCount() == 0; }));
    // Opened only now, and then drained, so that a reply coming after the cancel would have its
    // chance to call a handler.
    gate.open();
    drainMainQueue();
    EXPECT_EQ(called, 0);
    for (const auto& operation : operations) EXPECT_TRUE(operation->isCancelled());
    // Having started is not undone by cancelling, which is what tells the two kinds apart here.
    EXPECT_TRUE(operations[0]->isStarted());
    EXPECT_FALSE(operations[3]->isStarted());
}

}  // namespace
