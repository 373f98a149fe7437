// A stand-in chat application for end-to-end tests on X11. It opens one top-level window
// with a given title and WM_CLASS, draws a contact name at a given place of its client area,
// and records into a file what is pasted into its input box and how it is sent.
//
//   fake_chat --window-title T --wm-class INSTANCE[,CLASS] [--rect X,Y,W,H]
//             [--contact TEXT --contact-region X,Y,W,H] [--record FILE]
// (Qt's own X11 options -title, -name and -geometry are why the names differ.)
// --rect gives the client area's place and size.
//
// Standard input takes one command per line; each is answered by "ok <command>" on
// standard output once done:
//   move X Y | resize W H | maximize | title TEXT | name TEXT | activate | quit
// The first output line is "ready <window id>" once the window is shown.
// Record lines: "paste <text>", "enter <text>", "ctrl+enter <text>" (line ends as \n).

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

class Recorder {
public:
    explicit Recorder(const QString &path) : path_(path) {}
    void record(const QString &what, QString text)
    {
        if (path_.isEmpty())
            return;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        QFile file(path_);
        if (file.open(QIODevice::Append)) {
            file.write((what + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
            file.close();
        }
    }

private:
    QString path_;
};

class InputBox : public QTextEdit {
public:
    explicit InputBox(Recorder &recorder, QWidget *parent) : QTextEdit(parent), recorder_(recorder)
    {
        setAcceptRichText(false);
    }

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        recorder_.record(QStringLiteral("paste"), source->text());
        QTextEdit::insertFromMimeData(source);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
            recorder_.record(mods == Qt::NoModifier ? QStringLiteral("enter")
                                                    : QStringLiteral("ctrl+enter"),
                             toPlainText());
            clear();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

private:
    Recorder &recorder_;
};

class ChatWindow : public QWidget {
public:
    ChatWindow(Recorder &recorder, QString name, QRect nameRegion)
        : name_(std::move(name)), nameRegion_(nameRegion), input_(new InputBox(recorder, this))
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    void setName(const QString &name)
    {
        name_ = name;
        update();
    }
    void focusInput() { input_->setFocus(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int inputHeight = 120;
        input_->setGeometry(10, height() - inputHeight - 10, width() - 20, inputHeight);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (name_.isEmpty() || nameRegion_.isEmpty())
            return;
        QPainter painter(this);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(qMax(10, nameRegion_.height() * 2 / 3));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(nameRegion_.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    QString name_;
    QRect nameRegion_;
    InputBox *input_;
};

QRect parseRect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

// WM_CLASS is read by the window manager when the window maps, so it is set before show().
void setWindowClass(WId window, const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char(','));
    QByteArray instance = parts.value(0).toUtf8();
    QByteArray klass = parts.value(1, parts.value(0)).toUtf8();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XClassHint hint;
    hint.res_name = instance.data();
    hint.res_class = klass.data();
    XSetClassHint(display, Window(window), &hint);
    XSync(display, False);
    XCloseDisplay(display);
}

void runCommand(ChatWindow &window, const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (command == QLatin1String("move") && args.size() == 2) {
        window.move(args[0].toInt(), args[1].toInt());
    } else if (command == QLatin1String("resize") && args.size() == 2) {
        window.resize(args[0].toInt(), args[1].toInt());
    } else if (command == QLatin1String("maximize")) {
        window.showMaximized();
    } else if (command == QLatin1String("title")) {
        window.setWindowTitle(rest);
    } else if (command == QLatin1String("name")) {
        window.setName(rest);
    } else if (command == QLatin1String("activate")) {
        window.raise();
        window.activateWindow();
        window.focusInput();
    } else if (command == QLatin1String("quit")) {
        say(QStringLiteral("ok ") + line);
        QApplication::quit();
        return;
    } else {
        say(QStringLiteral("unknown ") + line);
        return;
    }
    QApplication::processEvents();
    say(QStringLiteral("ok ") + line);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption title(QStringLiteral("window-title"), QStringLiteral("window title"),
                                   QStringLiteral("text"));
    const QCommandLineOption klass(QStringLiteral("wm-class"), QStringLiteral("WM_CLASS"),
                                   QStringLiteral("instance[,class]"));
    const QCommandLineOption geometry(QStringLiteral("rect"), QStringLiteral("x,y,w,h"),
                                      QStringLiteral("rect"), QStringLiteral("100,100,800,600"));
    const QCommandLineOption name(QStringLiteral("contact"), QStringLiteral("contact name"),
                                  QStringLiteral("text"));
    const QCommandLineOption region(QStringLiteral("contact-region"), QStringLiteral("x,y,w,h"),
                                    QStringLiteral("rect"));
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("record file"),
                                    QStringLiteral("path"));
    parser.addOptions({title, klass, geometry, name, region, record});
    parser.process(app);

    Recorder recorder(parser.value(record));
    ChatWindow window(recorder, parser.value(name), parseRect(parser.value(region)));
    window.setWindowTitle(parser.value(title));
    window.setGeometry(parseRect(parser.value(geometry)));
    setWindowClass(window.winId(), parser.value(klass));
    window.show();
    window.activateWindow();
    window.focusInput();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false); // the test closed our input; keep running until killed
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                runCommand(window, line);
        }
    });

    QTimer ready;
    ready.setInterval(20);
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            ready.stop();
            say(QStringLiteral("ready %1").arg(window.winId()));
        }
    });
    ready.start();
    return app.exec();
}
