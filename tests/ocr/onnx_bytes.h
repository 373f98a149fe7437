#pragma once
// Hand-built ONNX model files (Protocol Buffers wire format), small enough to show a fault of
// the parser in one field.

#include <cstdint>
#include <string>
#include <vector>

namespace onnx_bytes {

inline std::string varint(uint64_t v)
{
    std::string out;
    for (; v >= 0x80; v >>= 7)
        out += char((v & 0x7f) | 0x80);
    return out + char(v);
}

// A varint field (wire type 0); negative numbers take ten bytes, as in protobuf.
inline std::string field(int number, int64_t v)
{
    return varint(uint64_t(number) << 3) + varint(uint64_t(v));
}

// A length-delimited field (wire type 2).
inline std::string field(int number, const std::string &bytes)
{
    return varint(uint64_t(number) << 3 | 2) + varint(bytes.size()) + bytes;
}

enum DataType { kFloat = 1, kInt64 = 7 };

inline std::string tensor(const std::string &name, const std::vector<int64_t> &dims, int type,
                          const std::string &raw)
{
    std::string t;
    for (int64_t d : dims)
        t += field(1, d);
    return t + field(2, int64_t(type)) + field(8, name) + field(9, raw);
}

inline std::string ints(const std::string &name, const std::vector<int64_t> &values)
{
    std::string a = field(1, name);
    for (int64_t v : values)
        a += field(8, v);
    return a;
}

inline std::string integer(const std::string &name, int64_t value)
{
    return field(1, name) + field(3, value);
}

inline std::string node(const std::string &op, const std::vector<std::string> &inputs,
                        const std::vector<std::string> &outputs,
                        const std::vector<std::string> &attributes = {})
{
    std::string n;
    for (const std::string &i : inputs)
        n += field(1, i);
    for (const std::string &o : outputs)
        n += field(2, o);
    n += field(4, op);
    for (const std::string &a : attributes)
        n += field(5, a);
    return n;
}

// A model of the nodes and initializers, reading "x" and giving "y".
inline std::string model(const std::vector<std::string> &nodes,
                         const std::vector<std::string> &initializers = {})
{
    std::string g;
    for (const std::string &n : nodes)
        g += field(1, n);
    for (const std::string &t : initializers)
        g += field(5, t);
    g += field(11, field(1, std::string("x"))) + field(12, field(1, std::string("y")));
    return field(7, g);
}

} // namespace onnx_bytes
