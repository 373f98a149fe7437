// The network interpreter's operators on small tensors, against values worked out by hand
// or by a plain reference loop.

#include "ocr/onnx_graph.h"
#include "ocr/onnx_ops.h"
#include "onnx_bytes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

using ocr::onnx::ModelError;
using ocr::onnx::Node;
using ocr::onnx::Tensor;

Tensor tensor(std::vector<int64_t> shape, std::vector<float> data)
{
    return Tensor{std::move(shape), std::move(data)};
}

Node node(const std::string &op, std::map<std::string, std::vector<int64_t>> ints = {},
          std::map<std::string, int64_t> scalars = {})
{
    Node n;
    n.op = op;
    for (auto &[name, values] : ints)
        n.attributes[name].ints = values;
    for (auto &[name, value] : scalars)
        n.attributes[name].i = value;
    return n;
}

Tensor run(const Node &n, std::vector<Tensor> inputs)
{
    std::vector<const Tensor *> args;
    for (const Tensor &t : inputs)
        args.push_back(&t);
    ocr::onnx::WorkBudget budget(int64_t(1) << 40);
    return ocr::onnx::evaluate(n, args, budget);
}

TEST(OnnxOps, ShapeOperatorsFollowOnnxRules)
{
    const Tensor m = tensor({2, 3}, {1, 2, 3, 4, 5, 6});
    struct Case {
        const char *what;
        Tensor got;
        Tensor expected;
    };
    const Case cases[] = {
        {"add a row", run(node("Add"), {m, tensor({3}, {10, 20, 30})}),
         tensor({2, 3}, {11, 22, 33, 14, 25, 36})},
        {"mul a column", run(node("Mul"), {m, tensor({2, 1}, {2, 3})}),
         tensor({2, 3}, {2, 4, 6, 12, 15, 18})},
        {"sub a scalar", run(node("Sub"), {m, tensor({}, {1})}),
         tensor({2, 3}, {0, 1, 2, 3, 4, 5})},
        {"reshape 0 and -1",
         run(node("Reshape"), {tensor({2, 3, 2}, std::vector<float>(12, 1)), tensor({2}, {0, -1})}),
         tensor({2, 6}, std::vector<float>(12, 1))},
        {"transpose", run(node("Transpose", {{"perm", {1, 0}}}), {m}),
         tensor({3, 2}, {1, 4, 2, 5, 3, 6})},
        {"slice from the end",
         run(node("Slice", {{"starts", {-2}}, {"ends", {1000}}, {"axes", {1}}}), {m}),
         tensor({2, 2}, {2, 3, 5, 6})},
        // INT64_MAX, the usual "to the end" of exported models, is beyond int64 as a float.
        {"slice to INT64_MAX",
         run(node("Slice"), {m, tensor({1}, {1}), tensor({1}, {9.3e18f}), tensor({1}, {1})}),
         tensor({2, 2}, {2, 3, 5, 6})},
        {"concat", run(node("Concat", {}, {{"axis", 1}}), {m, tensor({2, 1}, {7, 8})}),
         tensor({2, 4}, {1, 2, 3, 7, 4, 5, 6, 8})},
        {"squeeze", run(node("Squeeze", {{"axes", {0}}}), {tensor({1, 3}, {1, 2, 3})}),
         tensor({3}, {1, 2, 3})},
        {"mean of rows", run(node("ReduceMean", {{"axes", {-1}}}), {m}), tensor({2, 1}, {2, 5})},
        {"batched matmul",
         run(node("MatMul"), {tensor({2, 1, 2}, {1, 2, 3, 4}), tensor({2, 1}, {1, 10})}),
         tensor({2, 1, 1}, {21, 43})},
        {"shape", run(node("Shape"), {m}), tensor({2}, {2, 3})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.shape, c.expected.shape) << c.what;
        EXPECT_EQ(c.got.data, c.expected.data) << c.what;
    }

    const Tensor soft = run(node("Softmax", {}, {{"axis", 1}}), {tensor({1, 3}, {1, 3, 2})});
    EXPECT_NEAR(soft.data[0] + soft.data[1] + soft.data[2], 1.f, 1e-6);
    EXPECT_GT(soft.data[1], soft.data[2]);
    EXPECT_GT(soft.data[2], soft.data[0]);
}

// Direct convolution, the definition itself.
Tensor referenceConv(const Tensor &x, const Tensor &w, int64_t group, int64_t stride, int64_t pad)
{
    const int64_t C = x.shape[1], H = x.shape[2], W = x.shape[3], M = w.shape[0], CG = w.shape[1],
                  K = w.shape[2];
    const int64_t OH = (H + 2 * pad - K) / stride + 1, OW = (W + 2 * pad - K) / stride + 1;
    Tensor out = tensor({1, M, OH, OW}, std::vector<float>(size_t(M * OH * OW), 0.f));
    for (int64_t m = 0; m < M; ++m)
        for (int64_t oy = 0; oy < OH; ++oy)
            for (int64_t ox = 0; ox < OW; ++ox) {
                double sum = 0;
                const int64_t g = m / (M / group);
                for (int64_t c = 0; c < CG; ++c)
                    for (int64_t ky = 0; ky < K; ++ky)
                        for (int64_t kx = 0; kx < K; ++kx) {
                            const int64_t iy = oy * stride - pad + ky, ix = ox * stride - pad + kx;
                            if (iy < 0 || iy >= H || ix < 0 || ix >= W)
                                continue;
                            sum += double(x.data[size_t(((g * CG + c) * H + iy) * W + ix)]) *
                                   w.data[size_t(((m * CG + c) * K + ky) * K + kx)];
                        }
                out.data[size_t((m * OH + oy) * OW + ox)] = float(sum);
            }
    (void)C;
    return out;
}

TEST(OnnxOps, ConvolutionMatchesItsDefinitionOnEveryPath)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1, 1);
    auto filled = [&](std::vector<int64_t> shape) {
        Tensor t{shape, {}};
        t.data.resize(size_t(t.size()));
        for (float &v : t.data)
            v = value(random);
        return t;
    };
    struct Case {
        const char *path;
        int64_t channels, outputs, group, kernel, stride, pad;
    };
    // Odd sizes leave rows and columns outside the matrix kernel's blocks.
    const Case cases[] = {{"pointwise", 7, 9, 1, 1, 1, 0},
                          {"im2col", 3, 5, 1, 3, 2, 1},
                          {"depthwise", 6, 6, 6, 5, 1, 2},
                          {"depthwise strided", 4, 4, 4, 3, 2, 1},
                          {"grouped", 4, 6, 2, 3, 1, 1}};
    for (const Case &c : cases)
        for (const int64_t width : {37, 1}) { // 1: narrower than the kernel
            const Tensor x = filled({1, c.channels, 11, width});
            const Tensor w = filled({c.outputs, c.channels / c.group, c.kernel, c.kernel});
            const Node conv = node("Conv",
                                   {{"kernel_shape", {c.kernel, c.kernel}},
                                    {"strides", {c.stride, c.stride}},
                                    {"pads", {c.pad, c.pad, c.pad, c.pad}}},
                                   {{"group", c.group}});
            const Tensor got = run(conv, {x, w});
            const Tensor expected = referenceConv(x, w, c.group, c.stride, c.pad);
            ASSERT_EQ(got.shape, expected.shape) << c.path;
            for (size_t i = 0; i < got.data.size(); ++i)
                ASSERT_NEAR(got.data[i], expected.data[i], 1e-4) << c.path << " at " << i;
        }
}

TEST(OnnxOps, BytesThatAreNoModelAreRefused)
{
    for (const std::string &bytes :
         {std::string(), std::string("\x0a\xff\xff\xff", 4), std::string("not a model")})
        EXPECT_THROW(ocr::onnx::Graph::parse(bytes), ModelError);
}

namespace pb = onnx_bytes;

// A one-node model: Conv of x with the 1x1x1x1 weight "w" of value 2, then the case's changes.
std::string convModel(std::vector<std::string> attributes, std::vector<std::string> extra = {})
{
    const float two = 2;
    std::vector<std::string> initializers = {pb::tensor(
        "w", {1, 1, 1, 1}, pb::kFloat, std::string(reinterpret_cast<const char *>(&two), 4))};
    initializers.insert(initializers.end(), extra.begin(), extra.end());
    return pb::model({pb::node("Conv", {"x", "w"}, {"y"}, attributes)}, initializers);
}

TEST(OnnxOps, AWellFormedHandBuiltModelRuns)
{
    // The fixture the malformed models below are made from: it must parse and run.
    const Tensor y = ocr::onnx::Graph::parse(convModel({pb::ints("pads", {0, 0, 0, 0})}))
                         .run(tensor({1, 1, 1, 2}, {1, 3}));
    EXPECT_EQ(y.shape, (std::vector<int64_t>{1, 1, 1, 2}));
    EXPECT_EQ(y.data, (std::vector<float>{2, 6}));
}

TEST(OnnxOps, MalformedModelFilesAreRefusedAsTheyLoad)
{
    const std::string eightBytes(8, '\0');
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        // 8 * (2^61 + 1) wraps to 8: the old size check let 8 bytes stand for 2^61 values.
        {"int64 count that wraps",
         convModel({}, {pb::tensor("c", {(1ll << 61) + 1}, pb::kInt64, eightBytes)})},
        {"float count beyond memory",
         convModel({}, {pb::tensor("c", {(1ll << 62) + 1}, pb::kFloat, eightBytes.substr(4))})},
        {"negative dimensions", convModel({}, {pb::tensor("c", {-1, -2}, pb::kFloat, eightBytes)})},
        {"Conv pads of two entries", convModel({pb::ints("pads", {1, 1})})},
        {"Conv strides of 0", convModel({pb::ints("strides", {0, 0})})},
        {"Conv group 0", convModel({pb::integer("group", 0)})},
        {"Conv dilation", convModel({pb::ints("dilations", {2, 2})})},
        {"AveragePool strides of 0",
         pb::model({pb::node("AveragePool", {"x"}, {"y"},
                             {pb::ints("kernel_shape", {2, 2}), pb::ints("strides", {0, 0})})})},
        {"AveragePool without kernel_shape", pb::model({pb::node("AveragePool", {"x"}, {"y"})})},
        {"a node with no output", pb::model({pb::node("Relu", {"x"}, {})})},
    };
    for (const Case &c : cases)
        EXPECT_THROW(ocr::onnx::Graph::parse(c.bytes), ModelError) << c.what;
}

// Floats as the raw bytes of a tensor.
std::string raw(const std::vector<float> &values)
{
    return std::string(reinterpret_cast<const char *>(values.data()), values.size() * 4);
}

TEST(OnnxOps, ZeroSizedTensorsGiveZeroSizedResults)
{
    // Broadcasting once stretched a 0 to 1 and MatMul took its batch count from the single
    // matrix: both read a value an empty tensor does not have.
    struct Case {
        const char *what;
        std::string model;
        std::vector<int64_t> input, expected;
    };
    const Case cases[] = {
        {"Add of a 0 x 1 constant",
         pb::model({pb::node("Add", {"x", "c"}, {"y"})}, {pb::tensor("c", {0, 1}, pb::kFloat, "")}),
         {1, 2},
         {0, 2}},
        {"MatMul of no 2 x 3 matrices by one 3 x 4",
         pb::model({pb::node("MatMul", {"c", "x"}, {"y"})},
                   {pb::tensor("c", {0, 2, 3}, pb::kFloat, "")}),
         {3, 4},
         {0, 2, 4}},
        {"MatMul of one 2 x 3 matrix by no 3 x 4",
         pb::model({pb::node("MatMul", {"c", "x"}, {"y"})},
                   {pb::tensor("c", {2, 3}, pb::kFloat, raw(std::vector<float>(6, 1)))}),
         {0, 3, 4},
         {0, 2, 4}},
    };
    for (const Case &c : cases) {
        Tensor x{c.input, {}};
        x.data.resize(size_t(x.size()), 1.f);
        const Tensor y = ocr::onnx::Graph::parse(c.model).run(x);
        EXPECT_EQ(y.shape, c.expected) << c.what;
        EXPECT_TRUE(y.data.empty()) << c.what;
    }
}

TEST(OnnxOps, ModelsThatAskForMoreThanATextLineTakesAreRefusedAtTheirFirstRun)
{
    constexpr int64_t far = int64_t(1) << 28;
    struct Case {
        const char *what;
        std::string model;
    };
    const Case cases[] = {
        // 12,100 weights (48 KB) and wide pads: 10^12 multiply-adds through a column buffer of
        // as many floats, for an output of a quarter of the element cap.
        {"Conv of a 110 x 110 kernel over 8000 pixels of padding",
         pb::model({pb::node("Conv", {"x", "w"}, {"y"}, {pb::ints("pads", {8000, 8000, 8000, 8000})})},
                   {pb::tensor("w", {1, 1, 110, 110}, pb::kFloat, raw(std::vector<float>(12100)))})},
        // 116 bytes: two outputs of 2^56 additions each.
        {"AveragePool of a 2^28 x 2^28 window",
         pb::model({pb::node("AveragePool", {"x"}, {"y"},
                             {pb::ints("kernel_shape", {far, far}), pb::ints("strides", {far, far}),
                              pb::ints("pads", {far, far, far, far})})})},
        // Cheap steps, each twice the last: their work adds up to the budget long before memory.
        {"a chain of doubling Concats", [] {
             std::vector<std::string> nodes;
             std::string last = "x";
             for (int i = 0; i < 40; ++i) {
                 const std::string next = i == 39 ? "y" : "v" + std::to_string(i);
                 nodes.push_back(pb::node("Concat", {last, last}, {next}, {pb::integer("axis", 0)}));
                 last = next;
             }
             return pb::model(nodes);
         }()},
    };
    for (const Case &c : cases) {
        const ocr::onnx::Graph graph = ocr::onnx::Graph::parse(c.model);
        EXPECT_THROW(graph.run(tensor({1, 1, 1, 1}, {1})), ModelError) << c.what;
    }
}

TEST(OnnxOps, InputsThatDoNotFitTheOperatorAreRefused)
{
    const Tensor image = tensor({1, 2, 2, 2}, std::vector<float>(8, 1));
    const Tensor weights = tensor({3, 2, 1, 1}, std::vector<float>(6, 1));
    const Tensor pair = tensor({2}, {1, 1});
    const Tensor m = tensor({2, 3}, {1, 2, 3, 4, 5, 6});
    struct Case {
        const char *what;
        Node node;
        std::vector<Tensor> inputs;
    };
    const Case cases[] = {
        {"Concat axis 9", node("Concat", {}, {{"axis", 9}}), {m, m}},
        {"Concat of other ranks", node("Concat", {}, {{"axis", 0}}), {m, pair}},
        {"Concat of other widths", node("Concat", {}, {{"axis", 0}}), {m, tensor({1, 2}, {1, 2})}},
        {"Transpose perm [7]", node("Transpose", {{"perm", {7}}}), {pair}},
        {"Transpose perm [0, 0]", node("Transpose", {{"perm", {0, 0}}}), {m}},
        {"Conv bias shorter than its outputs", node("Conv"), {image, weights, pair}},
        {"Conv of a rank 3 input",
         node("Conv"),
         {tensor({2, 2, 2}, std::vector<float>(8, 1)), weights}},
        {"Conv kernel larger than the input",
         node("Conv"),
         {image, tensor({1, 2, 3, 3}, std::vector<float>(18, 1))}},
        {"Conv kernel_shape other than the weights",
         node("Conv", {{"kernel_shape", {3, 3}}}),
         {image, weights}},
        {"Conv channels that do not fit", node("Conv"), {image, tensor({1, 3, 1, 1}, {1, 1, 1})}},
        {"BatchNormalization parameters shorter than the channels",
         node("BatchNormalization"),
         {image, pair, pair, tensor({1}, {0}), pair}},
        {"BatchNormalization of a vector",
         node("BatchNormalization"),
         {pair, pair, pair, pair, pair}},
        {"Slice starts shorter than axes",
         node("Slice", {{"starts", {0}}, {"ends", {1, 1}}, {"axes", {0, 1}}}),
         {m}},
        {"Slice axis 5", node("Slice", {{"starts", {0}}, {"ends", {1}}, {"axes", {5}}}), {m}},
        {"Slice steps of 2",
         node("Slice"),
         {m, tensor({1}, {0}), tensor({1}, {2}), tensor({1}, {1}), tensor({1}, {2})}},
        {"AveragePool of a rank 3 input", node("AveragePool", {{"kernel_shape", {1, 1}}}), {m}},
        {"AveragePool window larger than the input",
         node("AveragePool", {{"kernel_shape", {3, 3}}}),
         {image}},
        {"GlobalAveragePool of a matrix", node("GlobalAveragePool"), {m}},
        {"Reshape 0 beyond the input's rank", node("Reshape"), {m, tensor({3}, {0, 0, 0})}},
        {"Reshape to negative dimensions", node("Reshape"), {m, tensor({2}, {-2, -3})}},
        {"Reshape with two inferred dimensions", node("Reshape"), {m, tensor({2}, {-1, -1})}},
        {"Reshape to NaN", node("Reshape"), {m, tensor({2}, {NAN, 1})}},
        {"Squeeze of an axis larger than 1", node("Squeeze", {{"axes", {0}}}), {m}},
        {"Squeeze axis 4", node("Squeeze", {{"axes", {4}}}), {m}},
        {"Softmax axis 5", node("Softmax", {}, {{"axis", 5}}), {m}},
        {"ReduceMean of a scalar", node("ReduceMean", {{"axes", {-1}}}), {tensor({}, {1})}},
        {"Clip with an empty bound", node("Clip"), {m, tensor({0}, {})}},
        {"a broadcast beyond the element cap",
         node("Add"),
         {tensor({1 << 20, 1}, std::vector<float>(1 << 20)),
          tensor({1, 1 << 20}, std::vector<float>(1 << 20))}},
        {"an operator not known", node("Gather"), {m}},
        // A 65 x 65 kernel over 257 x 257 outputs: 2.8 * 10^8 column values for 132,098 outputs.
        {"Conv whose column buffer passes the element cap",
         node("Conv", {{"pads", {160, 160, 160, 160}}}),
         {tensor({1, 1, 1, 1}, {1}), tensor({2, 1, 65, 65}, std::vector<float>(2 * 65 * 65, 1))}},
        {"ReduceMean over an empty axis",
         node("ReduceMean", {{"axes", {-1}}}),
         {tensor({3, 0}, {})}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(run(c.node, c.inputs), ModelError) << c.what;
}

} // namespace
