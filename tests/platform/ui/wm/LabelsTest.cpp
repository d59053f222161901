// Every window the main menu opens, at the program's fonts: no label shows less than its whole
// caption (a bold font set after a label sized itself, a highlighted label too low for the
// dots of "Ü"), no button less than its caption and picture, no box covers a caption, and no
// window that its design does not make sizable can be resized by the window manager (openbox
// draws a squashed strip along the bottom of any window it may resize). The input box and the
// inventory list's preview are looked at as well.
#include "AblakokRegisztralasa.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "FormBase.h"
#include "PalmorinFormX.h"
#include "Report.h"
#include "ScriptedDialogs.h"
#include "frmLeltar.h"
#include "rptLeltar.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace {

// The labels of a window whose caption does not fit in them, one line each. The captions of data
// controls and grids are parts of those controls, not labels of the window.
QStringList cutLabels(QWidget& window, const QString& name)
{
    QStringList cut;
    for (QLabel* l : window.findChildren<QLabel*>()) {
        if (qobject_cast<ui::DataControl*>(l->parentWidget()) || qobject_cast<ui::DataGrid*>(l->parentWidget()))
            continue;
        if (!l->isVisibleTo(&window) || l->text().trimmed().isEmpty() || l->wordWrap() || !l->pixmap().isNull()
            || l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            continue;
        const QFontMetrics fm(l->font());
        const QStringList lines = l->text().split(QLatin1Char('\n'));
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        const int height = fm.height() * int(lines.size());
        const QRect room = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
        // Where the caption's glyphs are drawn: its first baseline stands the font's ascent below
        // the top of the caption's block, and accents over capitals reach above the ascent.
        Qt::Alignment a = l->alignment();
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignTop;
        const QRect block = QStyle::alignedRect(Qt::LeftToRight, a, QSize(room.width(), height), room);
        const int glyphTop = block.top() + fm.ascent() + fm.tightBoundingRect(lines.first()).top();
        const int glyphBottom =
            block.top() + fm.ascent() + fm.height() * int(lines.size() - 1) + fm.tightBoundingRect(lines.last()).bottom();
        if (glyphTop < 0 || glyphBottom >= l->height())
            cut << QStringLiteral("%1 %2 \"%3\": glyphs from %4 to %5 in a label %6 high")
                       .arg(name, l->objectName(), l->text())
                       .arg(glyphTop)
                       .arg(glyphBottom)
                       .arg(l->height());
        if (room.width() < width || room.height() < height)
            cut << QStringLiteral("%1 %2 \"%3\": %4×%5 for %6×%7")
                       .arg(name, l->objectName(), l->text())
                       .arg(room.width())
                       .arg(room.height())
                       .arg(width)
                       .arg(height);
    }
    return cut;
}

// Controls of the data controls and grids belong to those controls, not to the window.
bool partOfAControl(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const ui::DataControl*>(p) || qobject_cast<const ui::DataGrid*>(p))
            return true;
    return false;
}

QString described(const QString& window, const QWidget* w, const QString& caption)
{
    return QStringLiteral("%1 %2 %3 \"%4\"").arg(window, QString::fromLatin1(w->metaObject()->className()), w->objectName(), caption);
}

// The buttons of a window whose caption or picture does not fit in them: a push button draws
// both side by side in its contents, or the picture above the caption (ui::kepFelett); a check
// box or an option button draws its caption beside its mark. Hidden buttons too: a window shows
// them later in the place its design gives them (the rate window's "Karbantartás").
QStringList cutButtons(QWidget& window, const QString& name)
{
    QStringList cut;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (partOfAControl(b) || (b->text().isEmpty() && b->icon().isNull()))
            continue;
        const QFontMetrics fm(b->font());
        const QSize text = b->text().isEmpty() ? QSize(0, 0) : fm.size(Qt::TextShowMnemonic, b->text());
        const QSize picture = b->icon().isNull() ? QSize(0, 0) : b->iconSize();
        QSize need, room;
        if (qobject_cast<QPushButton*>(b) && b->property("kepFelett").toBool()) {
            need = QSize(std::max(text.width(), picture.width()), text.height() + 1);
            room = b->size();
        } else if (auto* p = qobject_cast<QPushButton*>(b)) {
            QStyleOptionButton o;
            o.initFrom(p);
            o.text = p->text();
            o.icon = p->icon();
            o.iconSize = p->iconSize();
            room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &o, p).size();
            need = QSize(text.width() + (picture.isEmpty() ? 0 : picture.width() + (text.isEmpty() ? 0 : 4)),
                         std::max(text.height(), picture.height()));
        } else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            QStyleOptionButton o;
            o.initFrom(b);
            const auto element = qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            room = b->style()->subElementRect(element, &o, b).size();
            need = QSize(text.width() + (picture.isEmpty() ? 0 : picture.width() + 4), std::max(text.height(), picture.height()));
        } else {
            continue;
        }
        if (need.width() > room.width() || need.height() > room.height())
            cut << described(name, b, b->text()) + QStringLiteral(": %1×%2 for %3×%4")
                                                         .arg(room.width()).arg(room.height()).arg(need.width()).arg(need.height());
    }
    return cut;
}

// Where a control shows its caption, in the window's coordinates; empty for a control without
// one.
QRect captionRect(QWidget* w, QWidget& window)
{
    QRect r;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().trimmed().isEmpty() || !l->pixmap().isNull() || l->wordWrap() || l->textFormat() == Qt::RichText
            || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return {};
        const QFontMetrics fm(l->font());
        const QSize text = fm.size(0, l->text());
        const QRect room = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
        Qt::Alignment a = l->alignment();
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignTop;
        r = QStyle::alignedRect(Qt::LeftToRight, a, text, room);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
        // The caption's line, centred in the button or beside the check box's mark.
        QStyleOptionButton o;
        o.initFrom(b);
        const bool push = qobject_cast<QPushButton*>(b);
        const QRect contents = b->style()->subElementRect(
            push ? QStyle::SE_PushButtonContents : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                                                 : QStyle::SE_CheckBoxContents,
            &o, b);
        r = QStyle::alignedRect(Qt::LeftToRight, (push ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                                QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text()), contents);
    }
    return r.isValid() ? QRect(w->mapTo(&window, r.topLeft()), r.size()) : QRect();
}

// An input box, a list, or a framed label that shows a value.
bool isBox(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->frameShape() != QFrame::NoFrame && l->pixmap().isNull();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Captions of labels and buttons that a box of the window covers, or that cover a box.
QStringList coveredCaptions(QWidget& window, const QString& name)
{
    std::vector<QWidget*> boxes;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisibleTo(&window) && isBox(w) && !partOfAControl(w))
            boxes.push_back(w);
    QStringList covered;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || partOfAControl(w) || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        const QRect caption = captionRect(w, window);
        if (caption.isEmpty())
            continue;
        for (QWidget* box : boxes) {
            if (box == w || box->isAncestorOf(w) || w->isAncestorOf(box))
                continue;
            const QRect overlap = caption & QRect(box->mapTo(&window, QPoint()), box->size());
            if (!overlap.isEmpty()) {
                const auto* label = qobject_cast<QLabel*>(w);
                const auto* button = qobject_cast<QAbstractButton*>(w);
                covered << described(name, w, label ? label->text() : button->text())
                               + QStringLiteral(" and %1 %2 share %3×%4 at %5,%6")
                                     .arg(QString::fromLatin1(box->metaObject()->className()), box->objectName())
                                     .arg(overlap.width()).arg(overlap.height()).arg(overlap.x()).arg(overlap.y());
            }
        }
    }
    return covered;
}

// A window that the window manager may resize although its design does not say so.
QStringList resizable(QWidget& window, const QString& name)
{
    auto* form = qobject_cast<ui::FormBase*>(&window);
    if ((form && form->borderStyle() == ui::BorderStyle::Sizable) || window.minimumSize() == window.maximumSize())
        return {};
    return {QStringLiteral("%1: the window manager may resize it from %2×%3 up to %4×%5")
                .arg(name)
                .arg(window.minimumWidth()).arg(window.minimumHeight())
                .arg(window.maximumWidth()).arg(window.maximumHeight())};
}

// Everything the walk finds wrong in one window; a window meant to be resized (a page preview)
// may carry the window manager's resize strip.
enum class Sizing { AsDesigned, ByTheUser };
QStringList faults(QWidget& window, const QString& name, Sizing sizing = Sizing::AsDesigned)
{
    QStringList found = cutLabels(window, name) + cutButtons(window, name) + coveredCaptions(window, name);
    if (sizing == Sizing::AsDesigned)
        found += resizable(window, name);
    return found;
}

std::vector<ui::FormBase*> shownWindows()
{
    std::vector<ui::FormBase*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<ui::FormBase*>(w); f && f->isVisible())
            out.push_back(f);
    return out;
}

} // namespace

TEST(EveryWindow, NoLabelIsNarrowerOrLowerThanItsCaption)
{
    Warehouse wh;
    // The issue window opens only with a customer and an issue to show.
    support::insertRow(QStringLiteral("kitarol.mdb"), QStringLiteral("Címzett"), {{"CimNev", QString::fromUtf8("Vevő Kft.")}});
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("KIVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNYISEG", 1}, {"KIDATUM", engine::Value(QDate::currentDate())}});
    ui::Ablakok::clear();
    AblakokRegisztralasa();
    ui::ScriptedDialogs d;   // boxes a window shows while it opens are answered with their first button
    d.setModalDefault(ui::ScriptedDialogs::ModalDefault::LeaveOpen);
    d.onEndProgram = [](int) {};

    PalmorinFormX& main = PalmorinFormX::instance();
    main.showModeless();
    QStringList cut = faults(main, main.formName());

    // Items that open no window of the program: companion programs, web pages, the exit.
    const std::set<QString> noWindow{"Kilepes", "KTARIC", "Szamlazas", "TartozasNyt", "HaziPenztar",
                                     "Munkalap", "Excel", "Parameter", "LiftBeepulo"};
    std::set<QString> seen;
    const auto look = [&] {
        for (ui::FormBase* f : shownWindows()) {
            if (f == &main)
                continue;
            seen.insert(f->formName());
            cut << faults(*f, f->formName());
            f->unload();
        }
    };
    for (QAction* a : main.menuBar()->findChildren<QAction*>()) {
        if (a->menu() || a->isSeparator() || a->objectName().isEmpty() || noWindow.count(a->objectName()))
            continue;
        a->trigger();
        look();
        if (!main.isVisible())
            main.showModeless();
    }
    // Every other window the program registers: the lift register, which no menu item opens, and
    // the windows that other windows open.
    QStringList notOpened;
    for (const QString& name : ui::Ablakok::names()) {
        ui::FormBase* w = ui::Ablakok::window(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        if (seen.count(w->formName()))
            continue;
        w->showModal();
        look();
        if (!seen.count(w->formName()))
            notOpened << name;
    }

    // The input box, as the supplier searches ask for a name.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr) << "no input box";
        cut << faults(*box, QStringLiteral("input box"));
        box->close();
    });
    ui::QtDialogs real;
    static_cast<ui::Dialogs&>(real).input(QStringLiteral("Kérem a beraktározó nevét:"), QStringLiteral("Keresés (cég)névre"), {});
    // The inventory list's preview.
    auto& leltar = queries::frmLeltar::instance();
    leltar.showModeless(&main);
    leltar.Command2_Click();
    ASSERT_TRUE(leltar.TrptLeltar() && leltar.TrptLeltar()->Ablak().isVisible()) << d.messageTexts().join('|').toStdString();
    cut << faults(*leltar.TrptLeltar()->Ablak().dialog(), QStringLiteral("inventory preview"), Sizing::ByTheUser);

    EXPECT_GE(seen.size(), 18u) << "windows opened: " << QStringList(seen.begin(), seen.end()).join(' ').toStdString();
    EXPECT_TRUE(notOpened.isEmpty()) << "registered windows not looked at: " << notOpened.join(' ').toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    ui::Forms::clear();
    ui::Ablakok::clear();
}
