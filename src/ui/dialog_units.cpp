#include "dialog_units.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstdint>
#include <cstdlib>

namespace bitloom {

int DialogUnits::MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

DialogUnits DialogUnits::FromFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The width of 52 letters / 26, halved with rounding: the average width to the pixel.
    const int averageWidth = (letters / 26 + 1) / 2;
    return DialogUnits(averageWidth > 0 ? averageWidth : 1,
                       metrics.height() > 0 ? metrics.height() : 1);
}

QFont DialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

}  // namespace bitloom
