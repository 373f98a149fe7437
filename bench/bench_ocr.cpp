// The local engine on rendered name strips: accuracy (exact name after cleanup) and time
// per strip on one core. With --images DIR: prints "FILE<TAB>TEXT" for every PNG in DIR instead.

#include "name_strips.h"
#include "ocr/local_engine.h"
#include "ocr/name_cleanup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

int readImages(ocr::LocalEngine &engine, const QString &dir)
{
    const QStringList files = QDir(dir).entryList({"*.png", "*.PNG"}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString text = ocr::cleanName(engine.readLine(QImage(QDir(dir).filePath(file))));
        std::printf("%s\t%s\n", qPrintable(file), text.toUtf8().constData());
    }
    return 0;
}

struct Tally {
    int exact = 0;
    int total = 0;
    double percent() const { return total ? 100.0 * exact / total : 0; }
};

int measure(ocr::LocalEngine &engine, unsigned seed, bool verbose)
{
    const std::vector<strips::Sample> samples = strips::corpus(400, seed);
    std::vector<double> times;
    Tally all;
    std::map<strips::Kind, Tally> byKind;
    for (const strips::Sample &sample : samples) {
        const QImage strip = strips::render(sample.drawn, sample.style);
        QElapsedTimer timer;
        timer.start();
        const QString read = ocr::cleanName(engine.readLine(strip));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        const bool exact = read == sample.expected;
        for (Tally *tally : {&all, &byKind[sample.kind]}) {
            ++tally->total;
            tally->exact += exact;
        }
        if (!exact && verbose)
            std::fprintf(stderr, "miss %dpx %s %s: %s -> %s\n", sample.style.pixelSize,
                         sample.style.dark ? "dark" : "light", qPrintable(sample.style.family),
                         sample.drawn.toUtf8().constData(), read.toUtf8().constData());
    }
    std::printf("strips %zu\n", samples.size());
    std::printf("accuracy %.1f %%\n", all.percent());
    std::printf("accuracy_chinese %.1f %%\n", byKind[strips::Kind::Chinese].percent());
    std::printf("accuracy_nickname %.1f %%\n", byKind[strips::Kind::Nickname].percent());
    std::printf("accuracy_badge %.1f %%\n", byKind[strips::Kind::Badge].percent());
    std::printf("p50_ms %.1f ms\n", percentile(times, 0.50));
    std::printf("p95_ms %.1f ms\n", percentile(times, 0.95));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // One core: Tesseract's OpenMP reads its limit when the library loads, so start again
    // with it set.
    if (!qEnvironmentVariableIsSet("OMP_THREAD_LIMIT")) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    // --tesseract measures the fallback engine alone.
    const bool tesseractOnly = args.contains("--tesseract");
    ocr::LocalModels models{qEnvironmentVariable("CN_OCR_MODELS"),
                            qEnvironmentVariable("CN_OCR_TESSDATA")};
    if (tesseractOnly)
        models.ppocrDir = QStringLiteral("/nonexistent");
    QElapsedTimer load;
    load.start();
    QString notice;
    std::unique_ptr<ocr::LocalEngine> engine = ocr::loadLocalEngine(models, &notice);
    if (!engine) {
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(notice));
        return 1;
    }
    if (!notice.isEmpty() && !tesseractOnly)
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(notice));
    const double loadMs = double(load.nsecsElapsed()) / 1e6;

    const int images = args.indexOf("--images");
    if (images >= 0) {
        if (images + 1 >= args.size()) {
            std::fprintf(stderr,
                         "usage: bench_ocr [--verbose] [--tesseract] [--seed N] [--images DIR]\n");
            return 2;
        }
        return readImages(*engine, args[images + 1]);
    }
    std::printf("model_load_ms %.1f ms\n", loadMs);
    // --seed N draws another corpus of the same kind.
    const int seed = args.indexOf("--seed");
    return measure(*engine,
                   seed >= 0 && seed + 1 < args.size() ? args[seed + 1].toUInt() : 20240601,
                   args.contains("--verbose"));
}
