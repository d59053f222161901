#include "StyleCache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QGroupBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <algorithm>

namespace ui {

namespace {

// Everything a drawing depends on, written into a key of the program's picture cache.
class Key {
public:
    explicit Key(char kind) { bytes_.append(kind); }
    Key& operator<<(qint64 v)
    {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Key& operator<<(const QStyleOption& o)
    {
        *this << o.rect.width() << o.rect.height() << qint64(o.state) << qint64(o.direction)
              << o.fontMetrics.height();
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const QBrush& b = o.palette.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r));
                *this << qint64(b.color().rgba64()) << qint64(b.style());
            }
        return *this;
    }
    QString text() const { return QString::fromLatin1(bytes_.toBase64()); }

private:
    QByteArray bytes_;
};

// A drawing may be shown from a picture where the painter draws pixels at whole-pixel places
// as it would itself: not into a print, a PDF or a recorded picture, not scaled or faded.
bool keepsPixels(const QPainter* p)
{
    if (!p || !p->isActive() || !p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QTransform& t = p->worldTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx()) && t.dy() == qRound(t.dy())
        && p->opacity() == 1.0 && p->compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Draws through draw() into a picture of rect once per key, and shows the picture.
template <class Draw>
bool drawKept(QPainter* painter, const QRect& rect, Key key, Draw draw)
{
    if (!keepsPixels(painter) || rect.isEmpty())
        return false;
    const qreal dpr = painter->device()->devicePixelRatio();
    key << qint64(dpr * 1000) << qint64(painter->renderHints());
    const QString name = key.text();
    QPixmap picture;
    if (!QPixmapCache::find(name, &picture)) {
        picture = QPixmap(rect.size() * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        p.setPen(painter->pen());
        p.setBrush(painter->brush());
        p.setFont(painter->font());
        p.setBackground(painter->background());
        p.setBrushOrigin(painter->brushOrigin() - rect.topLeft());
        p.translate(-rect.topLeft());
        draw(&p);
        p.end();
        QPixmapCache::insert(name, picture);
    }
    // In bands: the raster engine hands a drawing of 96 rows or more to worker threads and waits
    // for them, which for a picture of this size costs more than the drawing itself.
    const int band = std::max(1, int(64 / dpr));
    for (int y = 0; y < rect.height(); y += band) {
        const int rows = std::min(band, rect.height() - y);
        painter->drawPixmap(QPointF(rect.left(), rect.top() + y), picture, QRectF(0, y * dpr, rect.width() * dpr, rows * dpr));
    }
    return true;
}

// A caption in a font.
struct Caption {
    QFont font;
    QString text;
    bool operator==(const Caption& o) const { return text == o.text && font == o.font; }
};
size_t qHash(const Caption& c, size_t seed = 0) { return qHashMulti(seed, c.font, c.text); }

// The measures of the captions met so far.
struct Measures {
    QHash<Caption, int> advance;
    QHash<Caption, QRect> tight;
};
Measures& measures()
{
    static Measures m;
    return m;
}

template <class T, class Measure>
T measured(QHash<Caption, T>& kept, const QFont& font, const QString& text, Measure measure)
{
    const Caption key{font, text};
    if (const auto it = kept.constFind(key); it != kept.cend())
        return *it;
    // Bounded: a program shows some thousand captions, a long session types many more texts.
    if (kept.size() >= 4096)
        kept.clear();
    return kept.insert(key, measure(QFontMetrics(font), text)).value();
}

} // namespace

int textAdvance(const QFont& font, const QString& text)
{
    return measured(measures().advance, font, text, [](const QFontMetrics& fm, const QString& t) { return fm.horizontalAdvance(t); });
}

QRect tightTextRect(const QFont& font, const QString& text)
{
    return measured(measures().tight, font, text, [](const QFontMetrics& fm, const QString& t) { return fm.tightBoundingRect(t); });
}

void StyleCache::install()
{
    if (!qApp || dynamic_cast<StyleCache*>(QApplication::style()))
        return;
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new StyleCache(base));
}

StyleCache::StyleCache(QStyle* base)
    : QProxyStyle(base)
{
}

void StyleCache::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            Key key('s');
            key << *o << qint64(o->subControls) << qint64(o->activeSubControls) << qint64(o->orientation) << o->minimum
                << o->maximum << o->sliderPosition << o->sliderValue << o->singleStep << o->pageStep << qint64(o->upsideDown);
            const auto draw = [&](QPainter* p) { QProxyStyle::drawComplexControl(control, option, p, widget); };
            if (drawKept(painter, option->rect, key, draw))
                return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void StyleCache::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == PE_FrameGroupBox && option) {
        // The frame leaves room at its top for a title or a check box.
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        Key key('g');
        key << *option << qint64(box != nullptr) << qint64(box && box->isCheckable()) << qint64(box && box->title().isEmpty());
        const auto draw = [&](QPainter* p) { QProxyStyle::drawPrimitive(element, option, p, widget); };
        if (drawKept(painter, option->rect, key, draw))
            return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace ui
