// The recognition network file: any bytes are parsed, and a model that loads is run on a
// small image; it either answers or is refused with ModelError, within the run's budget of
// work and memory.
#include "finding.h"
#include "ocr/onnx_graph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using ocr::onnx::Graph;
    using ocr::onnx::ModelError;
    using ocr::onnx::Tensor;
    try {
        const Graph graph = Graph::parse(fuzz::bytes(data, size));
        Tensor image;
        image.shape = {1, 3, 8, 8};
        for (int i = 0; i < 3 * 8 * 8; ++i)
            image.data.push_back(float(i % 17) / 8.f - 1.f);
        const Tensor out = graph.run(image);
        fuzz::require(out.data.size() == size_t(out.size()), "an answer's values fit its shape");
    } catch (const ModelError &) {
    }
    return 0;
}
