// Every window the main menu opens, at the program's fonts: no label shows less than its whole
// caption (a bold font set after a label sized itself, a highlighted label too low for the
// dots of "Ü").
#include "AblakokRegisztralasa.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"
#include "PalmorinFormX.h"
#include "ScriptedDialogs.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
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
    QStringList cut = cutLabels(main, main.formName());

    // Items that open no window of the program: companion programs, web pages, the exit.
    const std::set<QString> noWindow{"Kilepes", "KTARIC", "Szamlazas", "TartozasNyt", "HaziPenztar",
                                     "Munkalap", "Excel", "Parameter", "LiftBeepulo"};
    std::set<QString> seen;
    const auto look = [&] {
        for (ui::FormBase* f : shownWindows()) {
            if (f == &main)
                continue;
            seen.insert(f->formName());
            cut << cutLabels(*f, f->formName());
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

    EXPECT_GE(seen.size(), 18u) << "windows opened: " << QStringList(seen.begin(), seen.end()).join(' ').toStdString();
    EXPECT_TRUE(notOpened.isEmpty()) << "registered windows not looked at: " << notOpened.join(' ').toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    ui::Forms::clear();
    ui::Ablakok::clear();
}
