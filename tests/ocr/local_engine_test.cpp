// The local engine with Debian's Tesseract models on strips drawn at test time with a CJK
// font, and the factory's fallback when the models are missing.

#include "console.h"
#include "name_strips.h"
#include "ocr/tesseract_engine.h"
#include "recognition.h"

#include <QBuffer>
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

ocr::TesseractEngine &engine()
{
    static std::unique_ptr<ocr::TesseractEngine> loaded = [] {
        QString why;
        auto e = ocr::TesseractEngine::load(ocr::TesseractEngine::defaultModelDir(), &why);
        if (!e)
            throw std::runtime_error(why.toStdString());
        return e;
    }();
    return *loaded;
}

struct StripCase {
    const char *text;
    QSize size;
    int pixelSize;
    bool dark;
};

class LocalEngineReads : public ::testing::TestWithParam<StripCase> {};

TEST_P(LocalEngineReads, TheNameOnTheStrip)
{
    const StripCase c = GetParam();
    strips::Style style;
    style.size = c.size;
    style.pixelSize = c.pixelSize;
    style.dark = c.dark;
    const std::optional<QJsonObject> result =
        engine().get_text(png(strips::render(QString::fromUtf8(c.text), style)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("words_result_num").toInt(), 1);
    EXPECT_EQ(result->value("words_result")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("words")
                  .toString()
                  .toStdString(),
              c.text);
}

INSTANTIATE_TEST_SUITE_P(Strips, LocalEngineReads,
                         ::testing::Values(StripCase{"张伟", {350, 30}, 16, false},
                                           StripCase{"王建国", {360, 45}, 18, true},
                                           StripCase{"Lucy_2023", {272, 25}, 15, false},
                                           StripCase{"Tom李经理", {350, 30}, 17, true}));

TEST(LocalEngine, ABlankStripGivesAnEmptyList)
{
    QImage blank(350, 30, QImage::Format_RGB32);
    blank.fill(QColor(0xf5, 0xf5, 0xf5));
    const std::optional<QJsonObject> result = engine().get_text(png(blank));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("words_result_num").toInt(), 0);
    EXPECT_TRUE(result->value("words_result").isArray());
    EXPECT_TRUE(result->value("words_result").toArray().isEmpty());
}

TEST(LocalEngine, BytesThatAreNoPictureGiveNoResult)
{
    EXPECT_FALSE(engine().get_text(QByteArray("not a picture")));
}

TEST(LocalEngine, MissingModelsGiveOneLineAndAnEngineThatFails)
{
    QTemporaryDir empty;
    QString why;
    EXPECT_FALSE(ocr::TesseractEngine::load(empty.path(), &why));
    EXPECT_TRUE(why.contains("chi_sim.traineddata")) << why.toStdString();

    QStringList printed;
    setPrintSink([&](const QString &line) { printed << line; });
    RecognitionSettings settings;
    settings.engine = EngineChoice::Local;
    settings.modelDir = empty.path();
    const std::unique_ptr<ocr::Engine> fallback = ocr::createEngine(settings);
    setPrintSink({});
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains(empty.path())) << printed[0].toStdString();
    EXPECT_THROW(fallback->get_text(QByteArray("x")), ocr::RequestFailed);
}

} // namespace
