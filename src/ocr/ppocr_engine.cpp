#include "ppocr_engine.h"

#include "codes/common/whole_file_qt.h"
#include "ctc_line.h"
#include "onnx_graph.h"
#include "strip_image.h"

#include <QFileInfo>
#include <algorithm>

namespace ocr {

namespace {

constexpr int kInputHeight = 48;
// A name strip is at most a few hundred pixels wide; this bounds the work on odd input.
constexpr int kMaxInputWidth = 48 * 40;

// The recognition network is about 10 MB; the bound keeps a stray file from taking the memory.
constexpr std::uint64_t kMaxModelFileBytes = 256u << 20;

cn::Result<QByteArray> readWhole(const QString &path)
{
    cn::Result<QByteArray> file = wholefile::readFile(path, kMaxModelFileBytes);
    if (file.status().is(wholefile::kMissing))
        return cn::failure(
            QString("the model %1 is missing").arg(QFileInfo(path).absoluteFilePath()));
    if (!file)
        return cn::failure(
            QString("the model %1 cannot be read: %2")
                .arg(QFileInfo(path).absoluteFilePath(), cn::messageOf(file.status())));
    return file;
}

constexpr int kMinInputWidth = 8;

// Grey, dark on white, height 48 (and `widening` times as wide as that makes it), values scaled to
// [-1, 1], the grey in all three channels.
onnx::Tensor networkInput(const QImage &text, double widening = 1)
{
    const int width =
        std::clamp(int(double(kInputHeight) * widening * text.width() / text.height() + 0.5),
                   kMinInputWidth, kMaxInputWidth);
    const QImage scaled =
        text.scaled(width, kInputHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    onnx::Tensor input;
    input.shape = {1, 3, kInputHeight, width};
    input.data.resize(size_t(3 * kInputHeight * width));
    const size_t plane = size_t(kInputHeight) * size_t(width);
    for (int y = 0; y < kInputHeight; ++y) {
        const uchar *row = scaled.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const float v = row[x] / 127.5f - 1.f;
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            input.data[at] = input.data[plane + at] = input.data[2 * plane + at] = v;
        }
    }
    return input;
}

// The scores per step and class, after checking they have the shape greedy decoding reads.
const onnx::Tensor &checkedScores(const onnx::Tensor &scores, int64_t classes)
{
    if (scores.shape.size() != 3 || scores.shape[2] != classes)
        throw onnx::ModelError("the recognition model gave an answer of an unexpected shape");
    return scores;
}

} // namespace

const char *const PpocrEngine::kModelFile = "ch_PP-OCRv4_rec_infer.onnx";
const char *const PpocrEngine::kCharactersFile = "ppocr_keys_v1.txt";

QString PpocrEngine::defaultModelDir()
{
    return defaultModelFolder(QStringLiteral("models/ppocr"),
                              QStringLiteral("/usr/local/share/customer-notes/ppocr"));
}

std::unique_ptr<PpocrEngine> PpocrEngine::load(const QString &modelDir, QString *why)
{
    const cn::Result<QByteArray> modelFile = readWhole(modelDir + '/' + kModelFile);
    const cn::Result<QByteArray> listFile =
        modelFile ? readWhole(modelDir + '/' + kCharactersFile) : modelFile;
    if (!listFile) {
        if (why)
            *why = cn::reasonOf(listFile.status());
        return nullptr;
    }
    const QByteArray &model = *modelFile, &list = *listFile;
    try {
        auto network = std::make_unique<onnx::Graph>(
            onnx::Graph::parse(std::string(model.constData(), size_t(model.size()))));
        // Class 0 is the blank, then one class per line of the list, then the space.
        QStringList characters = QString::fromUtf8(list).split('\n');
        for (QString &c : characters)
            c.remove('\r');
        while (!characters.isEmpty() && characters.back().isEmpty())
            characters.removeLast();
        characters.prepend(QString());
        characters.append(QStringLiteral(" "));
        // One run on a blank strip of the widest input (work grows with the width): a file
        // whose steps do not fit, or that asks for more work or memory than a text line
        // takes, is refused here rather than at every strip.
        QImage blank(kMaxInputWidth, kInputHeight, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        checkedScores(network->run(networkInput(blank)), characters.size());
        return std::unique_ptr<PpocrEngine>(new PpocrEngine(std::move(network), characters));
    } catch (const std::exception &error) {
        // ModelError for every fault the parser knows; any other (std::bad_alloc on a file
        // the parser let through) must still end in the fallback, not in std::terminate.
        if (why)
            *why = QString("the model %1 does not load: %2")
                       .arg(QFileInfo(modelDir + '/' + kModelFile).absoluteFilePath(),
                            QString::fromStdString(error.what()));
        return nullptr;
    }
}

PpocrEngine::PpocrEngine(std::unique_ptr<onnx::Graph> network, QStringList characters)
    : network(std::move(network)), characters(std::move(characters))
{
}

PpocrEngine::~PpocrEngine() = default;

QString PpocrEngine::readLine(const QImage &strip)
{
    // The network reads a line best with a fifth of its height of ground above and below.
    const std::optional<QImage> text = cropTextWithMargin(strip, 0.2);
    if (!text)
        return {};
    DecodedLine line = read(*text, 1);
    // Unsure of a character: the text once more, drawn wider (small CJK fonts set their
    // characters tight), kept when the network is clearly surer of its weakest character
    // there (the shares of two readings differ by a few hundredths by chance alone).
    constexpr float kUnsure = 0.7f;
    constexpr float kClearlySurer = 0.15f;
    constexpr double kWidening = 1.2;
    if (line.weakestShare < kUnsure) {
        DecodedLine wider = read(*text, kWidening);
        if (wider.weakestShare > line.weakestShare + kClearlySurer)
            line = std::move(wider);
    }
    return line.text;
}

DecodedLine PpocrEngine::read(const QImage &text, double widening)
{
    const onnx::Tensor result = network->run(networkInput(text, widening));
    return decodeLine(checkedScores(result, characters.size()), characters);
}

} // namespace ocr
