// What the recording Metal layer keeps of a device's work: every call its
// objects were asked, in order, as one line of text with the arguments
// ("render.setViewport(0, 550, 100, 50, 0, 1)"), and the rules those calls
// broke, the ones the platform's own validation refuses (a draw outside an
// encoder, a pipeline whose attachment formats differ from the pass's, a
// buffer offset past its length). A broken rule also goes to the validation
// handler: tests install one that fails the test.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MTLRecorder {
public:
    void record(std::string call) { calls_.push_back(std::move(call)); }
    void violate(const std::string& rule);
    // A number for the next object made, for the call lines.
    int nextSerial() { return ++serial_; }

    const std::vector<std::string>& calls() const { return calls_; }
    // The calls whose line starts with the prefix ("render." for the render
    // encoders' calls).
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clearCalls() { calls_.clear(); }
    const std::vector<std::string>& violations() const { return violations_; }
    void clearViolations() { violations_.clear(); }

private:
    std::vector<std::string> calls_;
    std::vector<std::string> violations_;
    int serial_ = 0;
};

using MTLValidationHandler = std::function<void(const std::string& rule)>;
// The handler every broken rule goes to; none (the default) writes it to
// the standard error stream. Returns the one it replaces.
MTLValidationHandler MTLSetValidationHandler(MTLValidationHandler handler);

// Call-line formatting of arguments.
std::string MTLFormatArguments(std::initializer_list<double> values);
