#include "onnx_graph.h"

#include "onnx_ops.h"

#include <cstring>

namespace ocr::onnx {

int64_t elementCount(const std::vector<int64_t> &shape)
{
    int64_t n = 1;
    for (int64_t d : shape) {
        // Both factors are at most kMaxElements, so the product fits in 64 bits.
        if (d < 0 || d > kMaxElements || (n *= d) > kMaxElements)
            throw ModelError("a tensor shape is negative or too large");
    }
    return n;
}

void WorkBudget::spend(const std::string &op, std::initializer_list<int64_t> factors)
{
    int64_t work = 1;
    for (int64_t f : factors) {
        if (f <= 0)
            return;
        if (__builtin_mul_overflow(work, f, &work))
            work = INT64_MAX;
    }
    if (work > left)
        throw ModelError(op + ": more work than a text line takes");
    left -= work;
}

int64_t Tensor::size() const
{
    return elementCount(shape);
}

int64_t Node::intAttribute(const std::string &name, int64_t fallback) const
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? fallback : it->second.i;
}

float Node::floatAttribute(const std::string &name, float fallback) const
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? fallback : it->second.f;
}

std::vector<int64_t> Node::intsAttribute(const std::string &name) const
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? std::vector<int64_t>() : it->second.ints;
}

namespace {

// Protocol Buffers wire format, as much of it as ONNX files use.
class Reader {
public:
    Reader(const uint8_t *begin, const uint8_t *end) : p(begin), end(end) {}
    bool atEnd() const { return p >= end; }

    uint64_t varint()
    {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            need(1);
            const uint8_t byte = *p++;
            value |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        throw ModelError("damaged model file (varint)");
    }
    // Field number and wire type of the next field.
    std::pair<int, int> key()
    {
        const uint64_t k = varint();
        return {int(k >> 3), int(k & 7)};
    }
    Reader bytes()
    {
        const uint64_t n = varint();
        need(n);
        Reader inner(p, p + n);
        p += n;
        return inner;
    }
    std::string string()
    {
        const Reader r = bytes();
        return std::string(reinterpret_cast<const char *>(r.p), size_t(r.end - r.p));
    }
    float fixed32()
    {
        need(4);
        float f;
        std::memcpy(&f, p, 4);
        p += 4;
        return f;
    }
    void skip(int wireType)
    {
        switch (wireType) {
        case 0:
            varint();
            return;
        case 1:
            need(8);
            p += 8;
            return;
        case 2:
            bytes();
            return;
        case 5:
            need(4);
            p += 4;
            return;
        default:
            throw ModelError("damaged model file (wire type)");
        }
    }
    const uint8_t *data() const { return p; }
    size_t left() const { return size_t(end - p); }

private:
    void need(uint64_t n) const
    {
        if (uint64_t(end - p) < n)
            throw ModelError("damaged model file (truncated)");
    }
    const uint8_t *p;
    const uint8_t *end;
};

// A repeated integer field, packed or not.
void readInts(Reader &r, int wireType, std::vector<int64_t> &out)
{
    if (wireType == 2) {
        Reader packed = r.bytes();
        while (!packed.atEnd())
            out.push_back(int64_t(packed.varint()));
    } else {
        out.push_back(int64_t(r.varint()));
    }
}

void readFloats(Reader &r, int wireType, std::vector<float> &out)
{
    if (wireType == 2) {
        Reader packed = r.bytes();
        while (!packed.atEnd())
            out.push_back(packed.fixed32());
    } else {
        out.push_back(r.fixed32());
    }
}

enum DataType { kFloat = 1, kInt32 = 6, kInt64 = 7, kDouble = 11 };

Tensor readTensor(Reader r)
{
    Tensor t;
    int type = kFloat;
    std::vector<int64_t> ints;
    std::string raw;
    while (!r.atEnd()) {
        const auto [field, wire] = r.key();
        if (field == 1)
            readInts(r, wire, t.shape);
        else if (field == 2)
            type = int(r.varint());
        else if (field == 4)
            readFloats(r, wire, t.data);
        else if (field == 5 || field == 7)
            readInts(r, wire, ints);
        else if (field == 9)
            raw = r.string();
        else
            r.skip(wire);
    }
    // At most kMaxElements, so n * 8 below cannot wrap.
    const size_t n = size_t(t.size());
    if (!raw.empty()) {
        if (type == kFloat && raw.size() == n * 4) {
            t.data.resize(n);
            std::memcpy(t.data.data(), raw.data(), raw.size());
        } else if (type == kInt64 && raw.size() == n * 8) {
            for (size_t i = 0; i < n; ++i) {
                int64_t v;
                std::memcpy(&v, raw.data() + i * 8, 8);
                t.data.push_back(float(v));
            }
        } else if (type == kInt32 && raw.size() == n * 4) {
            for (size_t i = 0; i < n; ++i) {
                int32_t v;
                std::memcpy(&v, raw.data() + i * 4, 4);
                t.data.push_back(float(v));
            }
        } else {
            throw ModelError("unsupported tensor data in model file");
        }
    } else if (!ints.empty()) {
        for (int64_t v : ints)
            t.data.push_back(type == kInt32 ? float(int32_t(v)) : float(v));
    }
    if (t.data.size() != n)
        throw ModelError("tensor data does not match its shape");
    return t;
}

std::pair<std::string, Attribute> readAttribute(Reader r)
{
    std::string name;
    Attribute a;
    while (!r.atEnd()) {
        const auto [field, wire] = r.key();
        switch (field) {
        case 1:
            name = r.string();
            break;
        case 2:
            a.f = r.fixed32();
            break;
        case 3:
            a.i = int64_t(r.varint());
            break;
        case 4:
            a.s = r.string();
            break;
        case 5:
            a.t = std::make_shared<Tensor>(readTensor(r.bytes()));
            break;
        case 7:
            readFloats(r, wire, a.floats);
            break;
        case 8:
            readInts(r, wire, a.ints);
            break;
        default:
            r.skip(wire);
        }
    }
    return {name, a};
}

Node readNode(Reader r)
{
    Node node;
    while (!r.atEnd()) {
        const auto [field, wire] = r.key();
        if (field == 1)
            node.inputs.push_back(r.string());
        else if (field == 2)
            node.outputs.push_back(r.string());
        else if (field == 4)
            node.op = r.string();
        else if (field == 5)
            node.attributes.insert(readAttribute(r.bytes()));
        else
            r.skip(wire);
    }
    return node;
}

std::string valueName(Reader r)
{
    while (!r.atEnd()) {
        const auto [field, wire] = r.key();
        if (field == 1)
            return r.string();
        r.skip(wire);
    }
    return {};
}

} // namespace

Graph Graph::parse(const std::string &bytes)
{
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.data());
    Reader model(begin, begin + bytes.size());
    Graph graph;
    std::vector<std::string> inputs;
    bool sawGraph = false;
    while (!model.atEnd()) {
        const auto [field, wire] = model.key();
        if (field != 7 || wire != 2) {
            model.skip(wire);
            continue;
        }
        sawGraph = true;
        Reader g = model.bytes();
        while (!g.atEnd()) {
            const auto [gfield, gwire] = g.key();
            if (gfield == 1) {
                Node node = readNode(g.bytes());
                if (node.op == "Constant") {
                    const auto value = node.attributes.find("value");
                    if (value == node.attributes.end() || !value->second.t || node.outputs.empty())
                        throw ModelError("a constant without a value");
                    graph.constants[node.outputs[0]] = value->second.t;
                } else {
                    if (node.outputs.empty())
                        throw ModelError("a node of the model makes nothing");
                    checkNode(node);
                    graph.nodes.push_back(std::move(node));
                }
            } else if (gfield == 5) {
                Reader init = g.bytes();
                // The name is field 8 of the tensor; read the tensor, then find the name.
                Reader scan = init;
                std::string name;
                while (!scan.atEnd()) {
                    const auto [tfield, twire] = scan.key();
                    if (tfield == 8)
                        name = scan.string();
                    else
                        scan.skip(twire);
                }
                graph.constants[name] = std::make_shared<Tensor>(readTensor(init));
            } else if (gfield == 11) {
                inputs.push_back(valueName(g.bytes()));
            } else if (gfield == 12) {
                const std::string name = valueName(g.bytes());
                if (graph.outputName.empty())
                    graph.outputName = name;
            } else {
                g.skip(gwire);
            }
        }
    }
    if (!sawGraph || graph.nodes.empty())
        throw ModelError("not an ONNX model");
    for (const std::string &name : inputs)
        if (!graph.constants.count(name)) {
            graph.inputName = name;
            break;
        }
    if (graph.inputName.empty() || graph.outputName.empty())
        throw ModelError("the model names no input or output");
    return graph;
}

Tensor Graph::run(Tensor input) const
{
    if (input.data.size() != size_t(input.size()))
        throw ModelError("the input does not match its shape");
    int64_t limit = 0;
    if (__builtin_mul_overflow(input.size(), kWorkPerInputElement, &limit) ||
        __builtin_add_overflow(limit, kWorkBase, &limit))
        limit = INT64_MAX;
    WorkBudget budget(limit);
    // The elements of the values made so far and still held: each tensor is bounded, and so
    // must be their sum, or a file of many nodes whose outputs no one reads fills memory.
    int64_t held = input.size();
    std::map<std::string, std::shared_ptr<const Tensor>> values = constants;
    values[inputName] = std::make_shared<const Tensor>(std::move(input));
    // Drop each value after its last use, so memory stays at a few layers' worth.
    std::map<std::string, size_t> lastUse;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const std::string &name : nodes[i].inputs)
            lastUse[name] = i;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node &node = nodes[i];
        std::vector<const Tensor *> args;
        for (const std::string &name : node.inputs) {
            const auto it = values.find(name);
            if (it == values.end())
                throw ModelError("the model uses " + name + " before it is made");
            args.push_back(it->second.get());
        }
        auto result = std::make_shared<const Tensor>(evaluate(node, args, budget));
        held += result->size();
        for (const std::string &name : node.inputs) {
            const auto it = values.find(name);
            if (it != values.end() && lastUse[name] == i && !constants.count(name)) {
                held -= it->second->size();
                values.erase(it);
            }
        }
        std::shared_ptr<const Tensor> &slot = values[node.outputs[0]];
        if (slot && !constants.count(node.outputs[0]))
            held -= slot->size();
        slot = std::move(result);
        if (held > kMaxElements)
            throw ModelError(node.op + ": the model holds more values than memory allows");
    }
    const auto out = values.find(outputName);
    if (out == values.end())
        throw ModelError("the model did not make its output");
    return *out->second;
}

} // namespace ocr::onnx
