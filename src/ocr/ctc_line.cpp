#include "ctc_line.h"

#include <algorithm>
#include <vector>

namespace ocr {

namespace {

// A space's share of the steps between two characters that makes it one.
constexpr float kSpaceShare = 0.02f;
// The runner-up's share that makes a look-alike worth taking: inside a word, and at a word's
// end (where "Tom1" is as likely a name as "Toml").
constexpr float kInsideWordShare = 0.01f;
constexpr float kWordEndShare = 0.2f;

struct ReadCharacter {
    int best = 0;
    float bestShare = 0;
    int runnerUp = 0;
    float runnerUpShare = 0;
    bool spaceBefore = false;
};

// The best class of the step and the best other than it and the blank.
std::pair<int, int> bestTwo(const float *shares, int classes)
{
    int best = 0, second = -1;
    for (int c = 1; c < classes; ++c)
        if (shares[c] > shares[best])
            best = c;
    for (int c = 1; c < classes; ++c)
        if (c != best && (second < 0 || shares[c] > shares[second]))
            second = c;
    return {best, second};
}

bool isWordCharacter(const QString &text)
{
    return !text.isEmpty() && (text.front().isLetter() || text.front().isDigit());
}

// Whether a name may hold a space between the two: letters or digits, but not two digits
// (a number in a name is one number; in a small Song face its digits stand wide apart).
bool mayStandApart(const QString &before, const QString &after)
{
    return isWordCharacter(before) && isWordCharacter(after) &&
           !(before.front().isDigit() && after.front().isDigit());
}

std::vector<ReadCharacter> readCharacters(const onnx::Tensor &scores, const QStringList &characters)
{
    const int classes = int(scores.shape[2]);
    const int space = classes - 1;
    std::vector<ReadCharacter> read;
    int previous = 0;
    float spaceShare = 0;
    for (int64_t step = 0; step < scores.shape[1]; ++step) {
        const float *shares = scores.data.data() + step * classes;
        auto [best, runnerUp] = bestTwo(shares, classes);
        spaceShare = std::max(spaceShare, shares[space]);
        if (best == space)
            best = 0;
        if (best != 0 && best == previous) {
            // A character over several steps: its surest step, and its strongest runner-up.
            ReadCharacter &last = read.back();
            last.bestShare = std::max(last.bestShare, shares[best]);
            if (shares[runnerUp] > last.runnerUpShare) {
                last.runnerUp = runnerUp;
                last.runnerUpShare = shares[runnerUp];
            }
        } else if (best != 0) {
            const bool spaced = spaceShare >= kSpaceShare && !read.empty() &&
                                mayStandApart(characters[read.back().best], characters[best]);
            read.push_back({best, shares[best], runnerUp, shares[runnerUp], spaced});
            spaceShare = 0;
        }
        previous = best;
    }
    return read;
}

bool isLatinLetter(const QString &c)
{
    return c.size() == 1 && c[0].unicode() < 0x80 && c[0].isLetter();
}

bool isLatinDigit(const QString &c)
{
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

bool isLower(const QString &c)
{
    return isLatinLetter(c) && c[0].isLower();
}

bool isUpper(const QString &c)
{
    return isLatinLetter(c) && c[0].isUpper();
}

// The runner-up's text where it fits the word better than the best class's; else the best's.
QString settled(const std::vector<ReadCharacter> &read, size_t i, const QStringList &characters)
{
    const ReadCharacter &at = read[i];
    const QString best = characters[at.best];
    const QString runnerUp = at.runnerUp > 0 ? characters[at.runnerUp] : QString();
    const bool joinedBefore = i > 0 && !at.spaceBefore;
    const bool joinedAfter = i + 1 < read.size() && !read[i + 1].spaceBefore;
    const QString before = joinedBefore ? characters[read[i - 1].best] : QString();
    const QString after = joinedAfter ? characters[read[i + 1].best] : QString();
    if (!isLatinLetter(before) || !isLatinLetter(runnerUp))
        return best;
    if (isLatinDigit(best)) {
        if (isLatinLetter(after) && at.runnerUpShare >= kInsideWordShare)
            return runnerUp;
        if (!isLatinDigit(after) && !isLatinLetter(after) && at.runnerUpShare >= kWordEndShare)
            return runnerUp;
    }
    if (isUpper(best) && isLower(after) && isLower(runnerUp) &&
        at.runnerUpShare >= kInsideWordShare)
        return runnerUp;
    return best;
}

} // namespace

DecodedLine decodeLine(const onnx::Tensor &scores, const QStringList &characters)
{
    const std::vector<ReadCharacter> read = readCharacters(scores, characters);
    DecodedLine line;
    for (size_t i = 0; i < read.size(); ++i) {
        if (read[i].spaceBefore)
            line.text += ' ';
        line.text += settled(read, i, characters);
        line.weakestShare = std::min(line.weakestShare, read[i].bestShare);
    }
    return line;
}

} // namespace ocr
