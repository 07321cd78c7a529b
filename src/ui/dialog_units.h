// Dialog units: the font-relative measure in which the dialog layouts are written. One
// horizontal unit is a quarter of the font's average character width, one vertical unit an
// eighth of its character height, so a layout grows and shrinks with the dialog font.
#pragma once

#include <QFont>
#include <QRect>

namespace bitloom {

class DialogUnits {
public:
    // From the base units: the average character width and the character height in pixels.
    DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}
    // The base units of a font: its average width over the 52 Latin letters, rounded to
    // the nearest pixel, and its height.
    static DialogUnits FromFont(const QFont& font);

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

    // Each coordinate and size is converted on its own, rounding to the nearest pixel.
    int X(int units) const { return MulDiv(units, baseX_, 4); }
    int Y(int units) const { return MulDiv(units, baseY_, 8); }
    QRect Rect(int x, int y, int width, int height) const {
        return QRect(X(x), Y(y), X(width), Y(height));
    }

    // a * b / c in 64-bit arithmetic, rounded half away from zero.
    static int MulDiv(int a, int b, int c);

private:
    int baseX_;
    int baseY_;
};

// The font of the program's dialogs: the desktop's user-interface family at 8 points.
QFont DialogFont();

}  // namespace bitloom
