#pragma once
// A small interpreter for ONNX graphs of float tensors, with the operators that text-line
// recognition networks exported from Paddle use (opset 9).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ocr::onnx {

struct Tensor {
    std::vector<int64_t> shape;
    std::vector<float> data; // integer tensors (shapes, indices) are held as floats too

    int64_t size() const;
};

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most elements one tensor may hold: far more than a text line needs, and few enough that
// byte counts and index sums cannot overflow.
constexpr int64_t kMaxElements = int64_t(1) << 28;

// The element count of a shape; throws ModelError for a negative dimension or more than
// kMaxElements elements.
int64_t elementCount(const std::vector<int64_t> &shape);

// The work one run of a graph may do, in multiply-adds and element steps: the file decides
// how much an operator does, so its size alone bounds nothing.
class WorkBudget {
public:
    explicit WorkBudget(int64_t limit) : left(limit) {}
    // Takes the product of the factors (negative ones count as 0) from what is left; throws
    // ModelError, before the work is done, when that is more.
    void spend(const std::string &op, std::initializer_list<int64_t> factors);
    int64_t remaining() const { return left; }

private:
    int64_t left;
};

struct Attribute {
    float f = 0;
    int64_t i = 0;
    std::string s;
    std::vector<float> floats;
    std::vector<int64_t> ints;
    std::shared_ptr<Tensor> t;
};

struct Node {
    std::string op;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::map<std::string, Attribute> attributes;

    int64_t intAttribute(const std::string &name, int64_t fallback) const;
    float floatAttribute(const std::string &name, float fallback) const;
    std::vector<int64_t> intsAttribute(const std::string &name) const;
};

class Graph {
public:
    // Throws ModelError when the bytes are no ONNX model, are damaged, or use an operator or
    // attribute not supported here.
    static Graph parse(const std::string &bytes);

    // Runs the graph on its one input; returns its first output. Throws ModelError when a step
    // does not fit its inputs, when the run would take more than kWorkBase and
    // kWorkPerInputElement for each element of the input, or hold more than kMaxElements.
    Tensor run(Tensor input) const;

    // The text-line network does about 25,000 steps per input element at every width; twice
    // that leaves it room while a file that asks for hours is stopped within seconds.
    static constexpr int64_t kWorkPerInputElement = 50000;
    static constexpr int64_t kWorkBase = 100000000;

private:
    std::vector<Node> nodes;
    std::map<std::string, std::shared_ptr<const Tensor>> constants;
    std::string inputName;
    std::string outputName;
};

} // namespace ocr::onnx
