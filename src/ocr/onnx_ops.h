#pragma once
// The operators the interpreter knows, each on float tensors.

#include "onnx_graph.h"

namespace ocr::onnx {

// Throws ModelError for an operator this interpreter does not implement.
void requireOperator(const std::string &op);
Tensor evaluate(const Node &node, const std::vector<const Tensor *> &inputs);

} // namespace ocr::onnx
