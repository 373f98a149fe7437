#pragma once
// The outcome of an operation that can fail, everywhere in the program: the desktop seam,
// the file module, the recognizers, the team store, the services and the controllers. A
// failure carries why it failed in the system's own words, for the printed line, and may
// carry what the user is told; the layer that knows what the user was doing words that
// message. A caller that acts on the kind of a failure (a full disk, a missing file, a lost
// connection) tests its `code`. Parsers may throw inside; their edge turns the exception
// into a Status once.

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cn {

struct Status {
    bool ok = true;
    std::string error;   // why it failed, for the printed line
    std::string message; // what the user is told; empty until a caller words it
    // The kind of failure, for a caller that acts on it; empty when no caller needs it.
    // Each module names its own codes beside the functions that give them.
    std::string code;

    static Status success() { return {}; }
    static Status failure(std::string why, std::string code = {})
    {
        return {false, std::move(why), {}, std::move(code)};
    }
    // The same failure with the message the user is shown.
    Status told(std::string userMessage) const
    {
        Status told = *this;
        told.message = std::move(userMessage);
        return told;
    }
    bool is(std::string_view failureCode) const { return !ok && code == failureCode; }
    // The user's message when there is one, else the reason.
    const std::string &shown() const { return message.empty() ? error : message; }
    explicit operator bool() const { return ok; }
};

// A value, or the failure that left none.
template <typename T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) { assert(!status_.ok); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Status &status() const { return status_; }

    T &value() { return *value_; }
    const T &value() const { return *value_; }
    T &operator*() { return *value_; }
    const T &operator*() const { return *value_; }
    T *operator->() { return &*value_; }
    const T *operator->() const { return &*value_; }

private:
    Status status_;
    std::optional<T> value_;
};

} // namespace cn
