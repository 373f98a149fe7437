// The network interpreter's operators on small tensors, against values worked out by hand
// or by a plain reference loop.

#include "ocr/onnx_graph.h"
#include "ocr/onnx_ops.h"

#include <gtest/gtest.h>
#include <random>

namespace {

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
    return ocr::onnx::evaluate(n, args);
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
        EXPECT_THROW(ocr::onnx::Graph::parse(bytes), ocr::onnx::ModelError);
}

} // namespace
