#pragma once
// The program's style: the toolkit's own, with the drawings that cost most at a window's first
// paint kept as pictures and shown again while nothing they are drawn from has changed. A
// scroll bar's gradients and lines, and a group box's stretched frame, each cost more than the
// rest of a grid's or a frame's paint, and every window opens with them. Only what is drawn on
// the screen (or into an image) is kept: printing and a picture of a window draw as always.

#include <QProxyStyle>

class QFont;

namespace ui {

class StyleCache : public QProxyStyle {
public:
    // Puts the program's style in place of the application's once (the first window does it).
    static void install();

    explicit StyleCache(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// A text's measures in a font, measured once: labels and grid columns are fitted to their
// captions at every show, and a caption is measured by laying it out, glyph by glyph.
int textAdvance(const QFont& font, const QString& text);           // QFontMetrics::horizontalAdvance
QRect tightTextRect(const QFont& font, const QString& text);       // QFontMetrics::tightBoundingRect

} // namespace ui
