// The local engine on rendered name strips: accuracy (exact name after cleanup) and time
// per strip on one core. With --images DIR: prints "FILE<TAB>TEXT" for every PNG in DIR instead.

#include "name_strips.h"
#include "ocr/local_engine.h"
#include "ocr/name_cleanup.h"
#include "status/status_qt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// The cleaned reading; a strip the recognizer fails on reads as nothing.
QString cleanedReading(ocr::LocalEngine &engine, const QImage &strip)
{
    const cn::Result<QString> line = engine.readLine(strip);
    return line ? ocr::cleanName(*line) : QString();
}

int readImages(ocr::LocalEngine &engine, const QString &dir)
{
    const QStringList files = QDir(dir).entryList({"*.png", "*.PNG"}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString text = cleanedReading(engine, QImage(QDir(dir).filePath(file)));
        std::printf("%s\t%s\n", qPrintable(file), text.toUtf8().constData());
    }
    return 0;
}

struct Tally {
    int exact = 0;
    int total = 0;
    double percent() const { return total ? 100.0 * exact / total : 0; }
};

// Exact readings per kind of strip, and the time each reading took.
struct Figures {
    std::map<std::string, Tally> byKind;
    std::vector<double> times;
};

void readStrip(ocr::LocalEngine &engine, const QImage &strip, const QString &expected,
               const std::vector<std::string> &kinds, Figures &figures, bool verbose,
               const QString &what)
{
    QElapsedTimer timer;
    timer.start();
    const QString read = cleanedReading(engine, strip);
    figures.times.push_back(double(timer.nsecsElapsed()) / 1e6);
    const bool exact = read == expected;
    for (const std::string &kind : kinds) {
        ++figures.byKind[kind].total;
        figures.byKind[kind].exact += exact;
    }
    if (!exact && verbose)
        std::fprintf(stderr, "miss %s: %s -> %s\n", qPrintable(what), expected.toUtf8().constData(),
                     read.toUtf8().constData());
}

const char *kindName(strips::Kind kind)
{
    switch (kind) {
    case strips::Kind::Chinese:
        return "chinese";
    case strips::Kind::Nickname:
        return "nickname";
    case strips::Kind::Badge:
        return "badge";
    case strips::Kind::Mixed:
        return "mixed";
    }
    return "other";
}

std::string sizeBand(int pixelSize)
{
    return pixelSize <= 14 ? "size_12_14" : pixelSize <= 17 ? "size_15_17" : "size_18_20";
}

void printFigures(const char *prefix, const Figures &figures, size_t strips)
{
    std::printf("%sstrips %zu\n", prefix, strips);
    for (const auto &[kind, tally] : figures.byKind)
        std::printf("%s%s %.1f %%\n", prefix, kind.c_str(), tally.percent());
    std::printf("%sp50_ms %.1f ms\n", prefix, percentile(figures.times, 0.50));
    std::printf("%sp95_ms %.1f ms\n", prefix, percentile(figures.times, 0.95));
}

// The first corpus: one renderer's idea of a chat header.
void measurePlain(ocr::LocalEngine &engine, unsigned seed, bool verbose)
{
    const std::vector<strips::Sample> samples = strips::corpus(400, seed);
    Figures figures;
    for (const strips::Sample &sample : samples) {
        const std::string kind = std::string("accuracy_") + kindName(sample.kind);
        readStrip(engine, strips::render(sample.drawn, sample.style), sample.expected,
                  {"accuracy", kind}, figures, verbose,
                  QString("%1px %2 %3")
                      .arg(sample.style.pixelSize)
                      .arg(sample.style.family, sample.style.dark ? "dark" : "light"));
    }
    printFigures("", figures, samples.size());
}

// The kinds a strip of the wide corpus counts for.
std::vector<std::string> wideKinds(const strips::Sample &sample)
{
    const strips::Style &style = sample.style;
    std::vector<std::string> kinds = {"accuracy", "accuracy_font_" + sample.font.toStdString(),
                                      "accuracy_" + sizeBand(style.pixelSize),
                                      style.dark ? "accuracy_theme_dark" : "accuracy_theme_light",
                                      std::string("accuracy_name_") + kindName(sample.kind)};
    if (style.bold)
        kinds.push_back("accuracy_bold");
    if (style.subpixel)
        kinds.push_back("accuracy_subpixel");
    return kinds;
}

QString describe(const strips::Sample &sample)
{
    const strips::Style &style = sample.style;
    return QString("%1 %2px%3%4 %5")
        .arg(sample.font)
        .arg(style.pixelSize)
        .arg(style.bold ? " bold" : "", style.subpixel ? " subpixel" : "",
             style.dark ? "dark" : "light");
}

// The wide corpus: what real headers add (fonts, sizes, bold, subpixel smoothing, themes,
// mixed names), each kind of strip on its own line.
void measureWide(ocr::LocalEngine &engine, unsigned seed, bool verbose)
{
    const std::vector<strips::Sample> samples = strips::wideCorpus(840, seed);
    Figures figures;
    for (const strips::Sample &sample : samples)
        readStrip(engine, strips::render(sample.drawn, sample.style), sample.expected,
                  wideKinds(sample), figures, verbose, describe(sample));
    printFigures("wide_", figures, samples.size());
}

// Strips of the wide corpus as the Win32 fake chat program draws them under Wine, captured
// by tests/wine/capture-strips.sh into one folder per set.
int measureWine(ocr::LocalEngine &engine, const QString &folder, bool verbose)
{
    const QDir dir(folder);
    QFile list(dir.filePath("names.tsv"));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_ocr: cannot read %s\n", qPrintable(list.fileName()));
        return 1;
    }
    const QStringList lines = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList corpus = lines.value(0).split('\t');
    const std::vector<strips::Sample> samples =
        strips::wideCorpus(corpus.value(2).toInt(), corpus.value(1).toUInt());
    if (corpus.value(0) != "#seed" || int(samples.size()) != lines.size() - 1) {
        std::fprintf(stderr, "bench_ocr: %s is no list of captured strips\n",
                     qPrintable(list.fileName()));
        return 1;
    }
    Figures figures;
    for (size_t i = 0; i < samples.size(); ++i) {
        const QStringList fields = lines[int(i) + 1].split('\t');
        if (fields.value(1) != samples[i].expected) {
            std::fprintf(stderr, "bench_ocr: %s was captured from another corpus; capture again\n",
                         qPrintable(folder));
            return 1;
        }
        readStrip(engine, QImage(dir.filePath(fields[0])), samples[i].expected,
                  wideKinds(samples[i]), figures, verbose, fields[0] + ' ' + describe(samples[i]));
    }
    printFigures(qPrintable("wine_" + dir.dirName() + '_'), figures, samples.size());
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
    cn::Result<ocr::LoadedEngine> loaded = ocr::loadLocalEngine(models);
    if (!loaded) {
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(cn::reasonOf(loaded.status())));
        return 1;
    }
    if (!loaded->notice.isEmpty() && !tesseractOnly)
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(loaded->notice));
    const std::unique_ptr<ocr::LocalEngine> engine = std::move(loaded->engine);
    const double loadMs = double(load.nsecsElapsed()) / 1e6;

    const int images = args.indexOf("--images");
    if (images >= 0) {
        if (images + 1 >= args.size()) {
            std::fprintf(
                stderr,
                "usage: bench_ocr [--verbose] [--tesseract] [--seed N] [--corpus plain|wide|wine] "
                "[--images DIR]\n");
            return 2;
        }
        return readImages(*engine, args[images + 1]);
    }
    std::printf("model_load_ms %.1f ms\n", loadMs);
    // --seed N draws other corpora of the same kinds; --corpus plain|wide|wine measures one.
    const int seed = args.indexOf("--seed");
    const bool drawn = seed >= 0 && seed + 1 < args.size();
    const int only = args.indexOf("--corpus");
    const QString corpus = only >= 0 ? args.value(only + 1) : QString();
    const bool verbose = args.contains("--verbose");
    if (corpus.isEmpty() || corpus == "plain")
        measurePlain(*engine, drawn ? args[seed + 1].toUInt() : 20240601, verbose);
    if (corpus.isEmpty() || corpus == "wide")
        measureWide(*engine, drawn ? args[seed + 1].toUInt() : 20261224, verbose);
    const QDir wine(QStringLiteral(CN_WINE_STRIPS));
    for (const QString &set : wine.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if ((corpus.isEmpty() || corpus == "wine") &&
            measureWine(*engine, wine.filePath(set), verbose) != 0)
            return 1;
    return 0;
}
