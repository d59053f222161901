// The program's style draws as the toolkit's own: a kept picture of a scroll bar or a group box
// frame gives the same pixels as a fresh drawing, in every state it is asked for; printing draws
// as always; a text's kept measures are the font's.
#include "StyleCache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

using ui::StyleCache;

namespace {

// The widget drawn with a style, twice in a row (the second time from a kept picture).
QImage drawn(QWidget& w, QStyle* style)
{
    w.setStyle(style);
    w.grab();
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                             std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// The toolkit's own style by name. Once a window of the program has been made, the
// application's style is the program's, and a reference made from it would draw from the kept
// pictures as well: a fault in them would pass unseen whenever other tests ran first.
QString toolkitStyle()
{
    QStyle* s = QApplication::style();
    if (auto* proxy = qobject_cast<QProxyStyle*>(s))
        s = proxy->baseStyle();
    return s->name();
}

struct Styles {
    Styles()
    {
        StyleCache::install();   // as after any window of the program
        EXPECT_NE(plain, nullptr) << toolkitStyle().toStdString();
    }
    std::unique_ptr<QStyle> plain{QStyleFactory::create(toolkitStyle())};
    std::unique_ptr<QStyle> kept{new StyleCache(QStyleFactory::create(toolkitStyle()))};
};

} // namespace

TEST(StyleCache, AScrollBarLooksTheSameInEveryState)
{
    Styles s;
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int maximum, value, page;
        bool enabled;
        int draggedTo = -1;   // the slider dragged there without tracking: the value stays
    };
    const Case cases[] = {
        {Qt::Vertical, {16, 300}, 100, 0, 10, true},  {Qt::Vertical, {16, 300}, 100, 50, 10, true},
        {Qt::Vertical, {16, 300}, 100, 50, 10, true, 80},
        {Qt::Vertical, {16, 300}, 100, 100, 10, true}, {Qt::Vertical, {16, 120}, 0, 0, 10, true},
        {Qt::Horizontal, {400, 16}, 20, 7, 5, true},  {Qt::Horizontal, {400, 16}, 20, 7, 5, false},
        {Qt::Vertical, {16, 300}, 100, 50, 10, false},
    };
    // Each case after the one before it, so a picture kept for another state would show.
    for (const Case& c : cases) {
        QScrollBar bar(c.orientation);
        bar.resize(c.size);
        bar.setRange(0, c.maximum);
        bar.setPageStep(c.page);
        bar.setValue(c.value);
        bar.setEnabled(c.enabled);
        if (c.draggedTo >= 0) {
            bar.setTracking(false);
            bar.setSliderPosition(c.draggedTo);
        }
        const QImage fresh = drawn(bar, s.plain.get());
        const QImage kept = drawn(bar, s.kept.get());
        ASSERT_EQ(fresh.size(), kept.size());
        EXPECT_EQ(largestDifference(fresh, kept), 0) << c.size.width() << "x" << c.size.height() << " value " << c.value << " slider at " << bar.sliderPosition();
    }
}

TEST(StyleCache, AGroupBoxFrameLooksTheSame)
{
    Styles s;
    for (const QString& title : {QString::fromUtf8("Árufajta szerinti összesítő"), QString()}) {
        for (bool checkable : {false, true}) {
            QGroupBox box(title);
            box.setCheckable(checkable);
            box.resize(260, 180);
            const QImage fresh = drawn(box, s.plain.get());
            const QImage kept = drawn(box, s.kept.get());
            ASSERT_EQ(fresh.size(), kept.size());
            // Kept on a clear picture and laid over the window: at most a rounding step apart.
            EXPECT_LE(largestDifference(fresh, kept), 1) << title.toStdString() << " checkable " << checkable;
        }
    }
}

TEST(StyleCache, APrintOrARecordedPictureIsDrawnAsAlways)
{
    Styles s;
    QScrollBar bar(Qt::Vertical);
    bar.resize(16, 300);
    bar.setRange(0, 100);
    for (QStyle* style : {s.plain.get(), s.kept.get()})
        (void)drawn(bar, style);   // a picture is kept for the screen
    QByteArray recorded[2];
    int i = 0;
    for (QStyle* style : {s.plain.get(), s.kept.get()}) {
        bar.setStyle(style);
        QPicture picture;
        bar.render(&picture);
        recorded[i++] = QByteArray(picture.data(), int(picture.size()));
    }
    // The same drawing commands, not a bitmap of them.
    EXPECT_EQ(recorded[0], recorded[1]);
}

TEST(StyleCache, KeptMeasuresAreTheFonts)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont large = QApplication::font();
    large.setPointSize(large.pointSize() + 6);
    for (const QFont& font : {QApplication::font(), bold, large}) {
        const QFontMetrics fm(font);
        for (const QString& text : {QString::fromUtf8("ŐRÖLT ÜZEM"), QString::fromUtf8("Vevő neve"), QString(), QStringLiteral("gy")}) {
            for (int again = 0; again < 2; ++again) {
                EXPECT_EQ(ui::textAdvance(font, text), fm.horizontalAdvance(text)) << text.toStdString();
                EXPECT_EQ(ui::tightTextRect(font, text), fm.tightBoundingRect(text)) << text.toStdString();
            }
        }
    }
}
