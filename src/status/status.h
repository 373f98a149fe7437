#pragma once
// The outcome of an operation that can fail, everywhere in the program: the desktop seam,
// the services and the controllers. A failure carries why it failed in the system's own
// words, for the printed line, and may carry what the user is told; the layer that knows
// what the user was doing words that message. Parsers may throw inside; their edge turns
// the exception into a Status once.

#include <string>
#include <utility>

namespace cn {

struct Status {
    bool ok = true;
    std::string error;   // why it failed, for the printed line
    std::string message; // what the user is told; empty until a caller words it

    static Status success() { return {}; }
    static Status failure(std::string why) { return {false, std::move(why), {}}; }
    // The same failure with the message the user is shown.
    Status told(std::string userMessage) const
    {
        Status told = *this;
        told.message = std::move(userMessage);
        return told;
    }
    explicit operator bool() const { return ok; }
};

} // namespace cn
