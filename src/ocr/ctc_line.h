#pragma once
// Turns a text-line network's scores into the line's text: greedy CTC decoding (the best
// class per step, repeats merged, blanks dropped), with the two places where a name strip
// needs more than the best class:
// - Spaces. The network seldom makes the space its best class, even where a name's Latin and
//   Chinese parts stand apart, but it gives the space a clear share of the blank steps
//   between them (a few hundredths and more, against thousandths between the letters of one
//   word). Such a share puts a space between two letters, or a letter and a digit, never
//   between two digits nor beside a sign or a badge such as "②".
// - Look-alikes in Latin words. "l", "1" and "I", "o" and "0" differ by a pixel or two in a
//   small font. Where the best class breaks the shape of the word around it (a digit between
//   two letters, a capital between letters inside a lower-case word) and the network gave
//   the runner-up, which fits that shape, a share of its own, the runner-up is taken.

#include "ocr/onnx_graph.h"

#include <QString>
#include <QStringList>

namespace ocr {

struct DecodedLine {
    QString text;
    // The smallest share the network gave any character of the line at its surest step;
    // 1 for an empty line.
    float weakestShare = 1;
};

// `scores`: 1 x steps x classes, each step's shares of the classes. `characters`: one text
// per class; class 0 is CTC's blank, the last class the space.
DecodedLine decodeLine(const onnx::Tensor &scores, const QStringList &characters);

} // namespace ocr
