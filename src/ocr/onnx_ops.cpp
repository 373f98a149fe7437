#include "onnx_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace ocr::onnx {

namespace {

using Shape = std::vector<int64_t>;

// The one check behind every refusal of a malformed model: the operators trust nothing that
// the model file says about attributes and shapes.
[[noreturn]] __attribute__((noinline, cold)) void refuse(const Node &node, const char *what)
{
    throw ModelError(node.op + ": " + what);
}

inline void require(bool ok, const Node &node, const char *what)
{
    if (!ok)
        refuse(node, what);
}

int64_t count(const Shape &shape)
{
    return elementCount(shape);
}

// A tensor of the shape, zero-filled; the shape is checked, so a model cannot ask for an
// impossible allocation.
Tensor zeros(Shape shape)
{
    Tensor t;
    t.data.assign(size_t(count(shape)), 0.f);
    t.shape = std::move(shape);
    return t;
}

// An axis in [-rank, rank), as an index.
size_t axisOf(const Node &node, int64_t axis, size_t rank)
{
    const int64_t a = axis < 0 ? axis + int64_t(rank) : axis;
    require(a >= 0 && a < int64_t(rank), node, "an axis lies outside the input");
    return size_t(a);
}

// Integers held in float tensors (shapes, slice bounds); INT64_MAX as a float would not
// convert back, and the callers clamp or reject values this far out anyway.
int64_t integer(const Node &node, float v)
{
    constexpr float kFar = float(int64_t(1) << 62);
    require(!std::isnan(v), node, "an index is not a number");
    return int64_t(std::clamp(v, -kFar, kFar));
}

const Tensor &input(const std::vector<const Tensor *> &inputs, size_t i)
{
    if (i >= inputs.size() || !inputs[i])
        throw ModelError("an operator lacks an input");
    return *inputs[i];
}

// Element-wise binary operators with numpy broadcasting.
template <typename Op>
Tensor broadcast(const Node &node, const Tensor &a, const Tensor &b, Op op, WorkBudget &budget)
{
    Tensor out;
    if (b.data.size() == 1 && a.shape.size() >= b.shape.size()) {
        out.shape = a.shape;
        out.data.resize(a.data.size());
        const float v = b.data[0];
        for (size_t i = 0; i < a.data.size(); ++i)
            out.data[i] = op(a.data[i], v);
        return out;
    }
    if (a.shape == b.shape) {
        out.shape = a.shape;
        out.data.resize(a.data.size());
        for (size_t i = 0; i < a.data.size(); ++i)
            out.data[i] = op(a.data[i], b.data[i]);
        return out;
    }
    const size_t rank = std::max(a.shape.size(), b.shape.size());
    Shape sa(rank, 1), sb(rank, 1), shape(rank);
    std::copy(a.shape.begin(), a.shape.end(), sa.begin() + long(rank - a.shape.size()));
    std::copy(b.shape.begin(), b.shape.end(), sb.begin() + long(rank - b.shape.size()));
    for (size_t d = 0; d < rank; ++d) {
        if (sa[d] != sb[d] && sa[d] != 1 && sb[d] != 1)
            throw ModelError("shapes do not broadcast");
        // A 1 stretches to the other side's size, 0 included: nothing to read then.
        shape[d] = sa[d] == 1 ? sb[d] : sa[d];
    }
    budget.spend(node.op, {count(shape), int64_t(rank)});
    out = zeros(std::move(shape));
    // Strides, 0 along broadcast dimensions.
    Shape stA(rank), stB(rank);
    int64_t ka = 1, kb = 1;
    for (size_t d = rank; d-- > 0;) {
        stA[d] = sa[d] == 1 ? 0 : ka;
        stB[d] = sb[d] == 1 ? 0 : kb;
        ka *= sa[d];
        kb *= sb[d];
    }
    const int64_t inner = out.shape.empty() ? 1 : out.shape.back();
    const int64_t innerA = rank ? stA.back() : 0, innerB = rank ? stB.back() : 0;
    Shape index(rank, 0);
    for (int64_t o = 0; o < int64_t(out.data.size()); o += inner) {
        int64_t ia = 0, ib = 0;
        for (size_t d = 0; d + 1 < rank; ++d) {
            ia += index[d] * stA[d];
            ib += index[d] * stB[d];
        }
        for (int64_t j = 0; j < inner; ++j)
            out.data[size_t(o + j)] =
                op(a.data[size_t(ia + j * innerA)], b.data[size_t(ib + j * innerB)]);
        for (size_t d = rank - 1; d-- > 0;) {
            if (++index[d] < out.shape[d])
                break;
            index[d] = 0;
        }
    }
    return out;
}

template <typename Op> Tensor unary(const Tensor &a, Op op)
{
    Tensor out = a;
    for (float &v : out.data)
        v = op(v);
    return out;
}

// Vectors of 4 floats (SSE, every x86-64) and of 8 (AVX2, where the processor has it).
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

// C[M x N] += A[M x K] * B[K x N], rows contiguous. Blocks of 4 rows by two vectors of
// columns are summed in registers, so each stretch of B is loaded once per four rows of A.
template <typename V>
inline __attribute__((always_inline)) void gemmKernel(const float *A, const float *B, float *C,
                                                      int64_t M, int64_t K, int64_t N)
{
    constexpr int64_t R = 4, L = int64_t(sizeof(V) / sizeof(float)), S = 2 * L;
    const int64_t fullRows = M - M % R, fullCols = N - N % S;
    for (int64_t i0 = 0; i0 < fullRows; i0 += R) {
        const float *a0 = A + i0 * K, *a1 = a0 + K, *a2 = a1 + K, *a3 = a2 + K;
        for (int64_t j0 = 0; j0 < fullCols; j0 += S) {
            V c00 = {}, c01 = {}, c10 = {}, c11 = {}, c20 = {}, c21 = {}, c30 = {}, c31 = {};
            const float *b = B + j0;
            for (int64_t k = 0; k < K; ++k, b += N) {
                V b0, b1;
                std::memcpy(&b0, b, sizeof b0);
                std::memcpy(&b1, b + L, sizeof b1);
                c00 += a0[k] * b0;
                c01 += a0[k] * b1;
                c10 += a1[k] * b0;
                c11 += a1[k] * b1;
                c20 += a2[k] * b0;
                c21 += a2[k] * b1;
                c30 += a3[k] * b0;
                c31 += a3[k] * b1;
            }
            float *c = C + i0 * N + j0;
            const V sums[R][2] = {{c00, c01}, {c10, c11}, {c20, c21}, {c30, c31}};
            for (int64_t r = 0; r < R; ++r)
                for (int64_t h = 0; h < 2; ++h) {
                    float *at = c + r * N + h * L;
                    V total;
                    std::memcpy(&total, at, sizeof total);
                    total += sums[r][h];
                    std::memcpy(at, &total, sizeof total);
                }
        }
    }
    // The rows and columns left over.
    auto rest = [&](int64_t i, int64_t jBegin, int64_t jEnd) {
        for (int64_t k = 0; k < K; ++k) {
            const float a = A[i * K + k];
            const float *b = B + k * N;
            float *c = C + i * N;
            for (int64_t j = jBegin; j < jEnd; ++j)
                c[j] += a * b[j];
        }
    };
    for (int64_t i = 0; i < fullRows; ++i)
        rest(i, fullCols, N);
    for (int64_t i = fullRows; i < M; ++i)
        rest(i, 0, N);
}

// Not on Windows: GCC there does not align the stack for 32-byte vectors it may spill.
#if defined(__x86_64__) && !defined(_WIN32)
#define CN_GEMM_AVX2 1
__attribute__((target("avx2"))) void gemmAvx2(const float *A, const float *B, float *C, int64_t M,
                                              int64_t K, int64_t N)
{
    gemmKernel<Float8>(A, B, C, M, K, N);
}
#endif

void gemm(const float *A, const float *B, float *C, int64_t M, int64_t K, int64_t N)
{
#ifdef CN_GEMM_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        gemmAvx2(A, B, C, M, K, N);
        return;
    }
#endif
    gemmKernel<Float4>(A, B, C, M, K, N);
}

// One channel: each kernel tap adds a shifted row of the input, the valid stretch only.
void depthwise(const float *in, const float *w, float *out, int64_t H, int64_t W, int64_t KH,
               int64_t KW, int64_t OH, int64_t OW, const Shape &strides, const Shape &pads)
{
    const int64_t sy = strides[0], sx = strides[1], py = pads[0], px = pads[1];
    for (int64_t oy = 0; oy < OH; ++oy) {
        float *o = out + oy * OW;
        std::fill(o, o + OW, 0.f);
        for (int64_t ky = 0; ky < KH; ++ky) {
            const int64_t iy = oy * sy - py + ky;
            if (iy < 0 || iy >= H)
                continue;
            const float *row = in + iy * W;
            for (int64_t kx = 0; kx < KW; ++kx) {
                const float weight = w[ky * KW + kx];
                // ox * sx - px + kx within [0, W)
                const int64_t first = std::max<int64_t>(0, (px - kx + sx - 1) / sx);
                const int64_t reach = W - 1 + px - kx; // the largest ox * sx
                const int64_t last = reach < 0 ? 0 : std::min<int64_t>(OW, reach / sx + 1);
                if (sx == 1) {
                    const float *r = row - px + kx;
                    for (int64_t ox = first; ox < last; ++ox)
                        o[ox] += weight * r[ox];
                } else {
                    for (int64_t ox = first; ox < last; ++ox)
                        o[ox] += weight * row[ox * sx - px + kx];
                }
            }
        }
    }
}

// An ints attribute of `entries` values in [least, kMaxElements], or the fallback when the
// model leaves it out (an empty fallback makes it required).
Shape windowAttribute(const Node &node, const char *name, Shape fallback, size_t entries,
                      int64_t least)
{
    Shape v = node.intsAttribute(name);
    if (v.empty())
        v = std::move(fallback);
    require(v.size() == entries, node, "a window attribute lacks entries or is missing");
    for (int64_t e : v)
        require(e >= least && e <= kMaxElements, node, "a window attribute is out of range");
    return v;
}

// The 2-D sliding window of Conv and AveragePool.
struct Window {
    Shape kernel, strides, pads; // pads: top, left, bottom, right

    // The output size along axis d (0 height, 1 width); the window must fit at least once.
    int64_t outputs(const Node &node, size_t d, int64_t size) const
    {
        const int64_t padded = size + pads[d] + pads[d + 2];
        require(padded >= kernel[d], node, "the window is larger than its input");
        return (padded - kernel[d]) / strides[d] + 1;
    }
};

// Conv may leave the kernel to its weights: it passes their size as `kernel`.
Window window(const Node &node, Shape kernel)
{
    return {windowAttribute(node, "kernel_shape", std::move(kernel), 2, 1),
            windowAttribute(node, "strides", {1, 1}, 2, 1),
            windowAttribute(node, "pads", {0, 0, 0, 0}, 4, 0)};
}

// The attributes of Conv that do not depend on its inputs.
void checkConv(const Node &node)
{
    const int64_t groups = node.intAttribute("group", 1);
    require(groups >= 1 && groups <= kMaxElements, node, "the group count is out of range");
    require(windowAttribute(node, "dilations", {1, 1}, 2, 1) == Shape{1, 1}, node,
            "dilation is not supported");
    window(node, {1, 1}); // any kernel: the weights give it
}

Tensor conv(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &budget)
{
    const Tensor &x = input(inputs, 0);
    const Tensor &w = input(inputs, 1);
    const Tensor *bias = inputs.size() > 2 ? inputs[2] : nullptr;
    require(x.shape.size() == 4 && w.shape.size() == 4, node, "needs 2-D images");
    checkConv(node);
    const int64_t groups = node.intAttribute("group", 1);
    const int64_t N = x.shape[0], C = x.shape[1], H = x.shape[2], W = x.shape[3];
    const int64_t M = w.shape[0], CG = w.shape[1], KH = w.shape[2], KW = w.shape[3];
    const Window frame = window(node, {KH, KW});
    require(frame.kernel == Shape{KH, KW}, node, "kernel_shape differs from the weights");
    require(CG * groups == C && M % groups == 0, node, "the groups do not fit");
    require(!bias || bias->data.size() == size_t(M), node, "the bias does not fit the outputs");
    const Shape &strides = frame.strides, &pads = frame.pads;
    const int64_t OH = frame.outputs(node, 0, H), OW = frame.outputs(node, 1, W);
    const int64_t MG = M / groups;
    const int64_t P = count({OH, OW});
    // Each output takes CG * KH * KW multiply-adds (the column buffer holds as many values).
    budget.spend(node.op, {N, M, CG, KH, KW, P});
    Tensor out = zeros({N, M, OH, OW});
    std::vector<float> columns;
    for (int64_t n = 0; n < N; ++n) {
        for (int64_t g = 0; g < groups; ++g) {
            const float *in = x.data.data() + (n * C + g * CG) * H * W;
            float *o = out.data.data() + (n * M + g * MG) * P;
            const float *wg = w.data.data() + g * MG * CG * KH * KW;
            const bool pointwise = KH == 1 && KW == 1 && strides[0] == 1 && strides[1] == 1 &&
                                   pads[0] == 0 && pads[1] == 0 && pads[2] == 0 && pads[3] == 0;
            if (pointwise) {
                gemm(wg, in, o, MG, CG, P);
                continue;
            }
            if (CG == 1 && MG == 1) {
                depthwise(in, wg, o, H, W, KH, KW, OH, OW, strides, pads);
                continue;
            }
            columns.assign(size_t(count({CG, KH, KW, P})), 0.f);
            for (int64_t c = 0; c < CG; ++c)
                for (int64_t ky = 0; ky < KH; ++ky)
                    for (int64_t kx = 0; kx < KW; ++kx) {
                        float *col = columns.data() + ((c * KH + ky) * KW + kx) * P;
                        for (int64_t oy = 0; oy < OH; ++oy) {
                            const int64_t iy = oy * strides[0] - pads[0] + ky;
                            if (iy < 0 || iy >= H)
                                continue;
                            for (int64_t ox = 0; ox < OW; ++ox) {
                                const int64_t ix = ox * strides[1] - pads[1] + kx;
                                if (ix >= 0 && ix < W)
                                    col[oy * OW + ox] = in[(c * H + iy) * W + ix];
                            }
                        }
                    }
            gemm(wg, columns.data(), o, MG, CG * KH * KW, P);
        }
        if (bias)
            for (int64_t m = 0; m < M; ++m) {
                float *o = out.data.data() + (n * M + m) * P;
                const float b = bias->data[size_t(m)];
                for (int64_t p = 0; p < P; ++p)
                    o[p] += b;
            }
    }
    return out;
}

Tensor batchNorm(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &)
{
    Tensor out = input(inputs, 0);
    const Tensor &scale = input(inputs, 1), &shift = input(inputs, 2), &mean = input(inputs, 3),
                 &var = input(inputs, 4);
    const float eps = node.floatAttribute("epsilon", 1e-5f);
    require(out.shape.size() >= 2, node, "needs a channel axis");
    const int64_t N = out.shape[0], C = out.shape[1];
    const int64_t P = count(Shape(out.shape.begin() + 2, out.shape.end()));
    for (const Tensor *t : {&scale, &shift, &mean, &var})
        require(t->data.size() == size_t(C), node, "a parameter does not fit the channels");
    for (int64_t n = 0; n < N; ++n)
        for (int64_t c = 0; c < C; ++c) {
            const float k = scale.data[size_t(c)] / std::sqrt(var.data[size_t(c)] + eps);
            const float b = shift.data[size_t(c)] - mean.data[size_t(c)] * k;
            float *p = out.data.data() + (n * C + c) * P;
            for (int64_t i = 0; i < P; ++i)
                p[i] = p[i] * k + b;
        }
    return out;
}

Tensor matMul(const Node &node, const Tensor &a, const Tensor &b, WorkBudget &budget)
{
    require(a.shape.size() >= 2 && b.shape.size() >= 2, node, "vectors are not supported");
    const int64_t M = a.shape[a.shape.size() - 2], K = a.shape.back(), N = b.shape.back();
    require(b.shape[b.shape.size() - 2] == K, node, "the shapes do not fit");
    const Shape batchA(a.shape.begin(), a.shape.end() - 2),
        batchB(b.shape.begin(), b.shape.end() - 2);
    const int64_t countA = count(batchA), countB = count(batchB);
    require(countA == countB || countB == 1 || countA == 1, node, "the batches do not fit");
    // A single matrix on one side pairs with every one of the other, none included.
    const bool fromA = countA != 1 || countB == 1;
    Shape shape = fromA ? batchA : batchB;
    const int64_t batches = fromA ? countA : countB;
    shape.push_back(M);
    shape.push_back(N);
    budget.spend(node.op, {batches, M, K, N});
    Tensor out = zeros(std::move(shape));
    for (int64_t i = 0; i < batches; ++i)
        gemm(a.data.data() + (countA == 1 ? 0 : i) * M * K,
             b.data.data() + (countB == 1 ? 0 : i) * K * N, out.data.data() + i * M * N, M, K, N);
    return out;
}

// Softmax over the flattened dimensions from `axis` on (opset 9 meaning).
Tensor softmax(const Node &node, const Tensor &x)
{
    Tensor out = x;
    const size_t axis = axisOf(node, node.intAttribute("axis", 1), x.shape.size());
    const int64_t inner = count(Shape(x.shape.begin() + long(axis), x.shape.end()));
    for (int64_t o = 0; o < int64_t(out.data.size()); o += inner) {
        float *p = out.data.data() + o;
        const float top = *std::max_element(p, p + inner);
        float sum = 0;
        for (int64_t i = 0; i < inner; ++i)
            sum += p[i] = std::exp(p[i] - top);
        for (int64_t i = 0; i < inner; ++i)
            p[i] /= sum;
    }
    return out;
}

Tensor transpose(const Node &node, const Tensor &x)
{
    const size_t rank = x.shape.size();
    Shape perm = node.intsAttribute("perm");
    if (perm.empty())
        for (size_t d = rank; d-- > 0;)
            perm.push_back(int64_t(d));
    require(perm.size() == rank, node, "perm does not fit the input");
    std::vector<bool> seen(rank, false);
    for (int64_t p : perm) {
        require(p >= 0 && p < int64_t(rank) && !seen[size_t(p)], node, "perm is no permutation");
        seen[size_t(p)] = true;
    }
    Shape strides(rank);
    int64_t k = 1;
    for (size_t d = rank; d-- > 0;) {
        strides[d] = k;
        k *= x.shape[d];
    }
    Tensor out;
    for (int64_t p : perm)
        out.shape.push_back(x.shape[size_t(p)]);
    out.data.resize(x.data.size());
    Shape index(rank, 0);
    for (size_t o = 0; o < out.data.size(); ++o) {
        int64_t from = 0;
        for (size_t d = 0; d < rank; ++d)
            from += index[d] * strides[size_t(perm[d])];
        out.data[o] = x.data[size_t(from)];
        for (size_t d = rank; d-- > 0;) {
            if (++index[d] < out.shape[d])
                break;
            index[d] = 0;
        }
    }
    return out;
}

Tensor reshape(const Node &node, const Tensor &x, const Tensor &shape)
{
    Tensor out;
    int64_t infer = -1;
    for (size_t d = 0; d < shape.data.size(); ++d) {
        int64_t v = integer(node, shape.data[d]);
        if (v == 0) {
            require(d < x.shape.size(), node, "0 copies a dimension the input lacks");
            v = x.shape[d];
        }
        if (v == -1) {
            require(infer < 0, node, "more than one dimension is inferred");
            infer = int64_t(d);
            v = 1;
        }
        out.shape.push_back(v);
    }
    const int64_t known = count(out.shape);
    if (infer >= 0)
        out.shape[size_t(infer)] = known ? x.size() / known : 0;
    require(count(out.shape) == x.size(), node, "the element count changes");
    out.data = x.data;
    return out;
}

Tensor reduceMean(const Node &node, const Tensor &x)
{
    std::set<size_t> axes;
    for (int64_t a : node.intsAttribute("axes"))
        axes.insert(axisOf(node, a, x.shape.size()));
    require(axes.size() == 1 && *axes.begin() == x.shape.size() - 1, node,
            "only the last axis is supported");
    const bool keep = node.intAttribute("keepdims", 1) != 0;
    const int64_t inner = x.shape.back();
    require(inner > 0, node, "the axis to average is empty");
    Tensor out;
    out.shape = x.shape;
    if (keep)
        out.shape.back() = 1;
    else
        out.shape.pop_back();
    const int64_t total = x.size();
    for (int64_t o = 0; o < total; o += inner) {
        float sum = 0;
        for (int64_t i = 0; i < inner; ++i)
            sum += x.data[size_t(o + i)];
        out.data.push_back(sum / float(inner));
    }
    return out;
}

Tensor concat(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &)
{
    const Tensor &first = input(inputs, 0);
    const size_t axis = axisOf(node, node.intAttribute("axis", 0), first.shape.size());
    Shape rest = first.shape; // the dimensions all inputs share
    rest[axis] = 0;
    Tensor out;
    out.shape = rest;
    for (const Tensor *t : inputs) {
        Shape others = t->shape;
        require(others.size() == rest.size(), node, "the inputs differ in rank");
        others[axis] = 0;
        require(others == rest, node, "the inputs differ off the axis");
        out.shape[axis] += t->shape[axis];
        count(out.shape); // the same input many times over could pass any limit
    }
    const int64_t outer = count(Shape(first.shape.begin(), first.shape.begin() + long(axis)));
    for (int64_t o = 0; o < outer; ++o)
        for (const Tensor *t : inputs) {
            const int64_t block = count(Shape(t->shape.begin() + long(axis), t->shape.end()));
            out.data.insert(out.data.end(), t->data.begin() + long(o * block),
                            t->data.begin() + long((o + 1) * block));
        }
    return out;
}

Shape integers(const Node &node, const Tensor &t)
{
    Shape v;
    for (float f : t.data)
        v.push_back(integer(node, f));
    return v;
}

Tensor slice(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &)
{
    const Tensor &x = input(inputs, 0);
    Shape starts, ends, axes;
    if (inputs.size() >= 3) {
        starts = integers(node, input(inputs, 1));
        ends = integers(node, input(inputs, 2));
        if (inputs.size() >= 4)
            axes = integers(node, input(inputs, 3));
        if (inputs.size() >= 5) {
            const Shape steps = integers(node, input(inputs, 4));
            require(std::all_of(steps.begin(), steps.end(), [](int64_t v) { return v == 1; }), node,
                    "steps other than 1 are not supported");
        }
    } else {
        starts = node.intsAttribute("starts");
        ends = node.intsAttribute("ends");
        axes = node.intsAttribute("axes");
    }
    if (axes.empty())
        for (size_t i = 0; i < starts.size(); ++i)
            axes.push_back(int64_t(i));
    require(starts.size() == axes.size() && ends.size() == axes.size(), node,
            "starts, ends and axes differ in length");
    const size_t rank = x.shape.size();
    Shape begin(rank, 0), size = x.shape;
    for (size_t i = 0; i < axes.size(); ++i) {
        const size_t a = axisOf(node, axes[i], rank);
        const int64_t dim = x.shape[a];
        int64_t s = starts[i] < 0 ? starts[i] + dim : starts[i];
        int64_t e = ends[i] < 0 ? ends[i] + dim : ends[i];
        s = std::clamp<int64_t>(s, 0, dim);
        e = std::clamp<int64_t>(e, 0, dim);
        begin[a] = s;
        size[a] = std::max<int64_t>(0, e - s);
    }
    Tensor out = zeros(size);
    Shape strides(rank);
    int64_t k = 1;
    for (size_t d = rank; d-- > 0;) {
        strides[d] = k;
        k *= x.shape[d];
    }
    Shape index(rank, 0);
    for (float &o : out.data) {
        int64_t from = 0;
        for (size_t d = 0; d < rank; ++d)
            from += (begin[d] + index[d]) * strides[d];
        o = x.data[size_t(from)];
        for (size_t d = rank; d-- > 0;) {
            if (++index[d] < size[d])
                break;
            index[d] = 0;
        }
    }
    return out;
}

Tensor squeeze(const Node &node, const Tensor &x)
{
    std::set<size_t> axes;
    for (int64_t a : node.intsAttribute("axes"))
        axes.insert(axisOf(node, a, x.shape.size()));
    Tensor out;
    out.data = x.data;
    for (size_t d = 0; d < x.shape.size(); ++d) {
        const bool drop = axes.empty() ? x.shape[d] == 1 : axes.count(d) > 0;
        require(!drop || x.shape[d] == 1, node, "an axis to drop is not of size 1");
        if (!drop)
            out.shape.push_back(x.shape[d]);
    }
    return out;
}

Tensor averagePool(const Node &node, const Tensor &x, bool global, WorkBudget &budget)
{
    require(x.shape.size() == 4, node, "needs 2-D images");
    const int64_t N = x.shape[0], C = x.shape[1], H = x.shape[2], W = x.shape[3];
    const Window frame = global ? Window{{H, W}, {1, 1}, {0, 0, 0, 0}} : window(node, {});
    const Shape &kernel = frame.kernel, &strides = frame.strides, &pads = frame.pads;
    const bool includePad = node.intAttribute("count_include_pad", 0) != 0;
    const int64_t OH = frame.outputs(node, 0, H), OW = frame.outputs(node, 1, W);
    budget.spend(node.op, {N, C, OH, OW, kernel[0], kernel[1]});
    Tensor out = zeros({N, C, OH, OW});
    float *o = out.data.data();
    for (int64_t nc = 0; nc < N * C; ++nc) {
        const float *in = x.data.data() + nc * H * W;
        for (int64_t oy = 0; oy < OH; ++oy)
            for (int64_t ox = 0; ox < OW; ++ox) {
                float sum = 0;
                int64_t n = 0;
                for (int64_t ky = 0; ky < kernel[0]; ++ky)
                    for (int64_t kx = 0; kx < kernel[1]; ++kx) {
                        const int64_t iy = oy * strides[0] - pads[0] + ky;
                        const int64_t ix = ox * strides[1] - pads[1] + kx;
                        if (iy >= 0 && iy < H && ix >= 0 && ix < W) {
                            sum += in[iy * W + ix];
                            ++n;
                        }
                    }
                *o++ = sum / float(includePad ? kernel[0] * kernel[1] : std::max<int64_t>(n, 1));
            }
    }
    return out;
}

Tensor clip(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &)
{
    float low = node.floatAttribute("min", -INFINITY), high = node.floatAttribute("max", INFINITY);
    auto bound = [&](size_t i, float &value) {
        if (inputs.size() > i && inputs[i]) {
            require(inputs[i]->data.size() == 1, node, "a bound is no scalar");
            value = inputs[i]->data[0];
        }
    };
    bound(1, low);
    bound(2, high);
    return unary(input(inputs, 0), [=](float v) { return std::clamp(v, low, high); });
}

using Operator =
    std::function<Tensor(const Node &, const std::vector<const Tensor *> &, WorkBudget &)>;

const std::map<std::string, Operator> &operators()
{
    using Args = const std::vector<const Tensor *> &;
    using Budget = WorkBudget &;
    static const std::map<std::string, Operator> table = {
        {"Add",
         [](const Node &n, Args in, Budget b) {
             return broadcast(n, input(in, 0), input(in, 1), std::plus<>(), b);
         }},
        {"Sub",
         [](const Node &n, Args in, Budget b) {
             return broadcast(n, input(in, 0), input(in, 1), std::minus<>(), b);
         }},
        {"Mul",
         [](const Node &n, Args in, Budget b) {
             return broadcast(n, input(in, 0), input(in, 1), std::multiplies<>(), b);
         }},
        {"Div",
         [](const Node &n, Args in, Budget b) {
             return broadcast(n, input(in, 0), input(in, 1), std::divides<>(), b);
         }},
        {"Pow",
         [](const Node &n, Args in, Budget budget) {
             return broadcast(
                 n, input(in, 0), input(in, 1),
                 [](float a, float b) { return b == 2.f ? a * a : std::pow(a, b); }, budget);
         }},
        {"Relu",
         [](const Node &, Args in, Budget) {
             return unary(input(in, 0), [](float v) { return std::max(v, 0.f); });
         }},
        {"Sigmoid",
         [](const Node &, Args in, Budget) {
             return unary(input(in, 0), [](float v) { return 1.f / (1.f + std::exp(-v)); });
         }},
        {"Sqrt", [](const Node &, Args in,
                    Budget) { return unary(input(in, 0), [](float v) { return std::sqrt(v); }); }},
        {"HardSigmoid",
         [](const Node &n, Args in, Budget) {
             const float alpha = n.floatAttribute("alpha", 0.2f),
                         beta = n.floatAttribute("beta", 0.5f);
             return unary(input(in, 0),
                          [=](float v) { return std::clamp(alpha * v + beta, 0.f, 1.f); });
         }},
        {"Clip", clip},
        {"Cast", [](const Node &, Args in, Budget) { return input(in, 0); }},
        {"Conv", conv},
        {"BatchNormalization", batchNorm},
        {"MatMul",
         [](const Node &n, Args in, Budget b) { return matMul(n, input(in, 0), input(in, 1), b); }},
        {"Softmax", [](const Node &n, Args in, Budget) { return softmax(n, input(in, 0)); }},
        {"Transpose", [](const Node &n, Args in, Budget) { return transpose(n, input(in, 0)); }},
        {"Reshape",
         [](const Node &n, Args in, Budget) { return reshape(n, input(in, 0), input(in, 1)); }},
        {"ReduceMean", [](const Node &n, Args in, Budget) { return reduceMean(n, input(in, 0)); }},
        {"Concat", concat},
        {"Slice", slice},
        {"Squeeze", [](const Node &n, Args in, Budget) { return squeeze(n, input(in, 0)); }},
        {"Shape",
         [](const Node &, Args in, Budget) {
             Tensor out;
             out.shape = {int64_t(input(in, 0).shape.size())};
             for (int64_t d : input(in, 0).shape)
                 out.data.push_back(float(d));
             return out;
         }},
        {"AveragePool",
         [](const Node &n, Args in, Budget b) { return averagePool(n, input(in, 0), false, b); }},
        {"GlobalAveragePool",
         [](const Node &n, Args in, Budget b) { return averagePool(n, input(in, 0), true, b); }},
    };
    return table;
}

const Operator &operatorOf(const std::string &op)
{
    const auto it = operators().find(op);
    if (it == operators().end())
        throw ModelError("the model uses the operator " + op + ", which is not supported");
    return it->second;
}

} // namespace

void checkNode(const Node &node)
{
    operatorOf(node.op);
    // The attributes that do not depend on the inputs; the operators check the rest.
    if (node.op == "Conv")
        checkConv(node);
    else if (node.op == "AveragePool")
        window(node, {});
}

Tensor evaluate(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &budget)
{
    const Operator &op = operatorOf(node.op);
    // Every operator passes over its inputs, some once per dimension (index arithmetic); the
    // ones that do more per element charge that themselves.
    for (const Tensor *t : inputs)
        if (t)
            budget.spend(node.op, {t->size(), int64_t(t->shape.size()) + 1});
    Tensor out = op(node, inputs, budget);
    budget.spend(node.op, {out.size()});
    return out;
}

} // namespace ocr::onnx
