// Where the engine's console goes inside the application: every line the
// engine prints (its start-up lines, its log entries with their locations,
// GL reports) to the application's log, and the first line of each error or
// assertion entry to the short account the terminal shows, once per text
// (an error repeated every frame gives one terminal line; the log keeps
// every one). Without this the engine prints to standard output.
//
// Lines are cut at line breaks; text without one waits for the rest of its
// line from the same thread. Empty lines are dropped.
#pragma once

#include <functional>
#include <string>

struct KovexConsoleSinks
{
    std::function<void(const std::string& line)> log;   // every line
    std::function<void(const std::string& line)> error; // one line per error
};

// Installs the engine's console hook; sinks without functions put the
// engine back on standard output. Set before the engine starts to print.
void KovexRouteConsole(KovexConsoleSinks sinks);
