#pragma once
// What the harnesses share: the input as bytes, and a broken property as a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string bytes(const uint8_t *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}

// A property that must hold for every input; libFuzzer keeps the input that broke it.
inline void require(bool holds, const char *property)
{
    if (!holds) {
        std::fprintf(stderr, "finding: %s\n", property);
        std::abort();
    }
}

} // namespace fuzz
