// Placeholder hints, drawn as the user sees them (offscreen widgets).

#include "codes/common/window_look.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The darkest grey level of the drawn widget.
int darkestLevel(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

TEST(WindowLook, PlaceholderTextIsDrawnLighterThanTextUnderAStyleSheetColour)
{
    PlaceholderHints hints;
    qApp->installEventFilter(&hints);
    // A dialog over a window that has the style sheet, as 识别设置 over the sidebar.
    QMainWindow sidebar;
    sidebar.setStyleSheet(QStringLiteral("QWidget { color: #1f2933; }"
                                         "QLineEdit { border: none; background: #ffffff; }"));
    sidebar.show();
    QDialog window(&sidebar);
    auto *layout = new QVBoxLayout(&window);
    auto *hint = new QLineEdit;
    hint->setPlaceholderText(QStringLiteral("OCR API 主机名"));
    auto *typed = new QLineEdit(QStringLiteral("OCR API 主机名"));
    layout->addWidget(hint);
    layout->addWidget(typed);
    hint->setFocusPolicy(Qt::NoFocus); // no text cursor in the picture
    typed->setFocusPolicy(Qt::NoFocus);
    window.show();
    // A style sheet set later (as the program sets its own after building the window).
    sidebar.setStyleSheet(sidebar.styleSheet() + QStringLiteral(" QLineEdit { padding: 1px; }"));

    QApplication::processEvents();
    const int text = darkestLevel(*typed), placeholder = darkestLevel(*hint);
    EXPECT_LT(text, 80);
    EXPECT_GT(placeholder, text + 50) << "placeholder " << placeholder << ", text " << text;
    qApp->removeEventFilter(&hints);
}
