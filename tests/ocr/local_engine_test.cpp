// The local engines (the PP-OCR network and Tesseract's fallback) on strips drawn at test
// time with a CJK font, and what happens when their models are missing or damaged.

#include "codes/cloud/recognition.h"
#include "codes/common/console.h"
#include "name_strips.h"
#include "ocr/onnx_graph.h"
#include "ocr/ppocr_engine.h"
#include "ocr/tesseract_engine.h"
#include "onnx_bytes.h"
#include "status/status_qt.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

enum class Kind { Ppocr, Tesseract };

// Loaded once for all tests, let go before the libraries' own statics are.
std::unique_ptr<ocr::LocalEngine> ppocr, tesseract;

class ReleaseEngines : public ::testing::Environment {
    void TearDown() override
    {
        ppocr.reset();
        tesseract.reset();
    }
};
const auto *const releaseEngines = ::testing::AddGlobalTestEnvironment(new ReleaseEngines);

template <class Engine>
std::unique_ptr<ocr::LocalEngine> loadedOrThrow(cn::Result<std::unique_ptr<Engine>> loaded)
{
    if (!loaded)
        throw std::runtime_error(loaded.status().error);
    return std::move(*loaded);
}

// Why loading the model from `dir` fails, or nothing when it loads.
template <class Engine> QString whyNotLoaded(const QString &dir)
{
    const auto loaded = Engine::load(dir);
    return loaded ? QString() : cn::reasonOf(loaded.status());
}

ocr::LocalEngine &engine(Kind kind)
{
    std::unique_ptr<ocr::LocalEngine> &loaded = kind == Kind::Ppocr ? ppocr : tesseract;
    if (!loaded)
        loaded = kind == Kind::Ppocr
                     ? loadedOrThrow(ocr::PpocrEngine::load(ocr::PpocrEngine::defaultModelDir()))
                     : loadedOrThrow(
                           ocr::TesseractEngine::load(ocr::TesseractEngine::defaultModelDir()));
    return *loaded;
}

struct StripCase {
    Kind kind;
    const char *text;
    QSize size;
    int pixelSize;
    bool dark;
    const char *family = "Noto Sans CJK SC";
    bool bold = false;
    bool subpixel = false;
    friend void PrintTo(const StripCase &c, std::ostream *os)
    {
        *os << (c.kind == Kind::Ppocr ? "PP-OCR " : "Tesseract ") << c.text << ' ' << c.family
            << ' ' << c.pixelSize << "px" << (c.dark ? " dark" : " light")
            << (c.bold ? " bold" : "") << (c.subpixel ? " subpixel" : "");
    }
};

// A local engine's reading: its model is at hand, so the request never fails.
ocr::Reading reading(ocr::Engine &engine, const QByteArray &image)
{
    const cn::Result<ocr::Reading> answer = engine.get_text(image);
    if (!answer) {
        ADD_FAILURE() << "the request failed: " << answer.status().error;
        return std::nullopt;
    }
    return *answer;
}

std::string wordsOf(const ocr::Reading &result)
{
    return result->value("words_result")
        .toArray()
        .at(0)
        .toObject()
        .value("words")
        .toString()
        .toStdString();
}

class LocalEngineReads : public ::testing::TestWithParam<StripCase> {};

TEST_P(LocalEngineReads, TheNameOnTheStrip)
{
    const StripCase c = GetParam();
    strips::Style style;
    style.size = c.size;
    style.pixelSize = c.pixelSize;
    style.dark = c.dark;
    style.family = QString::fromUtf8(c.family);
    style.bold = c.bold;
    style.subpixel = c.subpixel;
    const ocr::Reading result =
        reading(engine(c.kind), png(strips::render(QString::fromUtf8(c.text), style)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("words_result_num").toInt(), 1);
    EXPECT_EQ(wordsOf(result), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Strips, LocalEngineReads,
    ::testing::Values(
        StripCase{Kind::Ppocr, "张伟", {350, 30}, 16, false},
        StripCase{Kind::Ppocr, "王建国", {360, 45}, 12, true},
        StripCase{Kind::Ppocr, "Lucy_2023", {272, 25}, 13, false},
        // The badge piece stays in the line; the watcher's cleanup removes it.
        StripCase{Kind::Ppocr, "②Tom李经理", {350, 30}, 14, true},
        StripCase{Kind::Ppocr, "曾欣怡[淘宝网会员]", {360, 45}, 15, false},
        // Latin and Chinese parts keep the space between them, and no space
        // comes beside a sign or a badge.
        StripCase{Kind::Ppocr, "Lucy 朱英", {350, 30}, 18, false, "Noto Sans CJK SC", false, true},
        StripCase{Kind::Ppocr, "Kevin 郑杰", {360, 45}, 16, true, "Noto Serif CJK SC", true, true},
        StripCase{Kind::Ppocr, "客服 Coco", {272, 25}, 14, false, "WenQuanYi Micro Hei"},
        StripCase{Kind::Ppocr, "Jack+1108[淘宝网会员]", {360, 45}, 12, false, "AR PL UMing CN"},
        StripCase{Kind::Tesseract, "张伟", {350, 30}, 16, false},
        StripCase{Kind::Tesseract, "王建国", {360, 45}, 18, true},
        StripCase{Kind::Tesseract, "Tom李经理", {350, 30}, 17, true}));

// Strips that the Win32 fake chat program drew under Wine (GDI, hinted, ClearType fringes),
// captured by tests/wine/capture-strips.sh.
struct CapturedStrip {
    const char *file;
    const char *text;
};

class LocalEngineReadsCaptured : public ::testing::TestWithParam<CapturedStrip> {};

TEST_P(LocalEngineReadsCaptured, TheNameOnTheStrip)
{
    const QString file = qEnvironmentVariable("CN_TEST_DATA") + "/wine-strips/tuning/" +
                         QString::fromUtf8(GetParam().file);
    const QImage strip(file);
    ASSERT_FALSE(strip.isNull()) << file.toStdString();
    const ocr::Reading result = reading(engine(Kind::Ppocr), png(strip));
    ASSERT_TRUE(result);
    EXPECT_EQ(wordsOf(result), GetParam().text) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Strips, LocalEngineReadsCaptured,
                         ::testing::Values(CapturedStrip{"001.png", "Lucy 朱英"},
                                           CapturedStrip{"005.png", "Kevin 郑杰"},
                                           CapturedStrip{"017.png", "Coco 彭婷强"},
                                           CapturedStrip{"003.png", "Mia&1723[淘宝网会员]"},
                                           CapturedStrip{"026.png", "程娟-售后"}));

TEST(LocalEngine, ABlankStripGivesAnEmptyList)
{
    QImage blank(350, 30, QImage::Format_RGB32);
    blank.fill(QColor(0xf5, 0xf5, 0xf5));
    for (Kind kind : {Kind::Ppocr, Kind::Tesseract}) {
        const ocr::Reading result = reading(engine(kind), png(blank));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->value("words_result_num").toInt(), 0);
        EXPECT_TRUE(result->value("words_result").isArray());
        EXPECT_TRUE(result->value("words_result").toArray().isEmpty());
    }
}

TEST(LocalEngine, BytesThatAreNoPictureGiveNoResult)
{
    EXPECT_FALSE(reading(engine(Kind::Ppocr), QByteArray("not a picture")));
}

// A recognizer that fails on a strip has still answered: the same picture would fail again,
// so the watcher must not send it anew on every pass.
TEST(LocalEngine, ARecognizerThatFailsOnAStripGivesNoResultRatherThanAFailure)
{
    struct Failing : ocr::LocalEngine {
        cn::Result<QString> readLine(const QImage &) override
        {
            return cn::Status::failure(
                "the recognition model gave an answer of an unexpected shape");
        }
    } failing;
    QImage strip(350, 30, QImage::Format_RGB32);
    strip.fill(Qt::white);
    const cn::Result<ocr::Reading> answer = failing.get_text(png(strip));
    ASSERT_TRUE(answer) << answer.status().error;
    EXPECT_FALSE(*answer);
}

TEST(LocalEngine, ADamagedNetworkFileIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    QFile model(ocr::PpocrEngine::defaultModelDir() + '/' + ocr::PpocrEngine::kModelFile);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QByteArray half = model.read(model.size() / 2);
    // A tensor of 2^62 + 1 floats in 4 bytes: the parser once let std::length_error escape.
    namespace pb = onnx_bytes;
    const std::string huge = pb::model({pb::node("Relu", {"x"}, {"y"})},
                                       {pb::tensor("c", {(1ll << 62) + 1}, pb::kFloat, "1234")});
    // A well-formed file whose one step would run for hours: refused by its trial run.
    constexpr int64_t far = int64_t(1) << 28;
    const std::string slow =
        pb::model({pb::node("AveragePool", {"x"}, {"y"},
                            {pb::ints("kernel_shape", {far, far}), pb::ints("strides", {far, far}),
                             pb::ints("pads", {far, far, far, far})})});
    for (const QByteArray &bytes :
         {half, QByteArray("not a model at all"), QByteArray::fromStdString(huge),
          QByteArray::fromStdString(slow)}) {
        QFile damaged(dir.filePath(ocr::PpocrEngine::kModelFile));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes);
        damaged.close();
        QFile::copy(ocr::PpocrEngine::defaultModelDir() + '/' + ocr::PpocrEngine::kCharactersFile,
                    dir.filePath(ocr::PpocrEngine::kCharactersFile));
        const QString why = whyNotLoaded<ocr::PpocrEngine>(dir.path());
        EXPECT_TRUE(why.contains("does not load")) << why.toStdString();
    }
}

TEST(LocalEngine, ANetworkWhoseWorkOutgrowsTheBudgetOnWideStripsIsRefusedAtLoad)
{
    // Every value of the strip times every other: a million products on the narrowest strip,
    // 7.6 * 10^10 on the widest; then five scores per value, as for a list of three.
    namespace pb = onnx_bytes;
    auto shape = [](const std::string &name, std::vector<int64_t> dims) {
        return pb::tensor(
            name, {int64_t(dims.size())}, pb::kInt64,
            std::string(reinterpret_cast<const char *>(dims.data()), dims.size() * 8));
    };
    const std::string quadratic = pb::model(
        {pb::node("Reshape", {"x", "column"}, {"c"}), pb::node("Reshape", {"x", "row"}, {"r"}),
         pb::node("MatMul", {"c", "r"}, {"products"}),
         pb::node("Slice", {"products"}, {"five"},
                  {pb::ints("starts", {0}), pb::ints("ends", {5}), pb::ints("axes", {1})}),
         pb::node("Reshape", {"five", "scores"}, {"y"})},
        {shape("column", {-1, 1}), shape("row", {1, -1}), shape("scores", {1, -1, 5})});
    ocr::onnx::Tensor narrow{{1, 3, 48, 8}, std::vector<float>(3 * 48 * 8, 1.f)};
    EXPECT_EQ(ocr::onnx::Graph::parse(quadratic).run(narrow).shape,
              (std::vector<int64_t>{1, 3 * 48 * 8, 5}))
        << "the model runs on a narrow strip";

    QTemporaryDir dir;
    QFile model(dir.filePath(ocr::PpocrEngine::kModelFile));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(QByteArray::fromStdString(quadratic));
    model.close();
    QFile list(dir.filePath(ocr::PpocrEngine::kCharactersFile));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("a\nb\nc\n");
    list.close();
    const QString why = whyNotLoaded<ocr::PpocrEngine>(dir.path());
    EXPECT_TRUE(why.contains("does not load")) << why.toStdString();
}

TEST(LocalEngine, WithoutTheNetworkTesseractServesAndOneLineSaysSo)
{
    QTemporaryDir empty;
    QStringList printed;
    setPrintSink([&](const QString &line) { printed << line; });
    RecognitionSettings settings;
    settings.engine = EngineChoice::Local;
    settings.ppocrDir = empty.path();
    const std::unique_ptr<ocr::Engine> fallback = recognition::createEngine(settings);
    setPrintSink({});
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains("Tesseract")) << printed[0].toStdString();
    strips::Style style;
    style.pixelSize = 16;
    const ocr::Reading result =
        reading(*fallback, png(strips::render(QStringLiteral("张伟"), style)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("words_result_num").toInt(), 1);
}

TEST(LocalEngine, MissingModelsGiveOneLineAndAnEngineThatFails)
{
    QTemporaryDir empty;
    QString why = whyNotLoaded<ocr::TesseractEngine>(empty.path());
    EXPECT_TRUE(why.contains("chi_sim.traineddata")) << why.toStdString();
    why = whyNotLoaded<ocr::PpocrEngine>(empty.path());
    EXPECT_TRUE(why.contains(ocr::PpocrEngine::kModelFile)) << why.toStdString();

    QStringList printed;
    setPrintSink([&](const QString &line) { printed << line; });
    RecognitionSettings settings;
    settings.engine = EngineChoice::Local;
    settings.ppocrDir = empty.path();
    settings.tessdataDir = empty.path();
    const std::unique_ptr<ocr::Engine> fallback = recognition::createEngine(settings);
    setPrintSink({});
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains(empty.path())) << printed[0].toStdString();
    const cn::Result<ocr::Reading> answer = fallback->get_text(QByteArray("x"));
    ASSERT_FALSE(answer) << "a request without a model reached none";
    EXPECT_EQ(cn::reasonOf(answer.status()), printed[0]);
}

} // namespace
