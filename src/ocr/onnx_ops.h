#pragma once
// The operators the interpreter knows, each on float tensors.

#include "onnx_graph.h"

namespace ocr::onnx {

// Throws ModelError for an operator this interpreter does not implement, or for attributes
// it cannot run whatever the inputs.
void checkNode(const Node &node);
// Throws ModelError when the inputs or attributes do not fit the operator, or when its work
// would exceed what is left of the budget.
Tensor evaluate(const Node &node, const std::vector<const Tensor *> &inputs, WorkBudget &budget);

} // namespace ocr::onnx
