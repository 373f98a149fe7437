#pragma once
// Hands the newest of a stream of values from one thread to another. A value put while an
// earlier one still waits replaces it, so a reader that falls behind catches up at once
// instead of working through a backlog of stale values.

#include <mutex>
#include <optional>
#include <utility>

template <class T> class NewestValue {
public:
    // Keeps `value` for the reader; true when nothing was waiting, so the reader must be
    // told (a value already waiting has a notice on its way).
    bool put(T value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool wasEmpty = !value_.has_value();
        value_ = std::move(value);
        return wasEmpty;
    }
    // The waiting value, if any; afterwards nothing waits.
    std::optional<T> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(value_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};
