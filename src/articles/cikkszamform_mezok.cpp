// The article window's bound boxes: the blank-record guard on focus entry, the focus colours,
// the key filter of the net-weight box, the origin flag's capitals, the taking of the old
// description, and the three type-ahead boxes above the grid.
#include "cikkszamform.h"

#include "Dialogs.h"
#include "Format.h"

using engine::DbError;
using ui::dialogs;
using ui::Pointer;

namespace {

const QString AddNewCim = QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!");
const QString MentesProbalja = QStringLiteral("A rekord még nem menthető! Próbálja újra!");
const QString UpdateDorvalin = QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!");

} // namespace

void cikkszamform::FokuszSzin(ui::TextBox& box, bool be)
{
    box.highlight(be);
}

bool cikkszamform::Text1_GotFocus()
{
    const Vedelem v = UresSorVedelem(
        {AddNewCim, QStringLiteral("A rekord még nem menthető! Valószínűleg nincs frissítve az adatbázis!"),
         QStringLiteral("FIGYELEM! (Cikkszam update HIBA)")});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return false;
    FokuszSzin(Text1, true);
    return true;
}

bool cikkszamform::Text2_GotFocus()
{
    const Vedelem v = UresSorVedelem(
        {QStringLiteral("FIGYELEM! Az ADDNEW hibáról kérem értesítse a fejlesztőket!"), MentesProbalja,
         UpdateDorvalin});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return false;
    FokuszSzin(Text2, true);
    return true;
}

bool cikkszamform::Text3_GotFocus()
{
    const Vedelem v = UresSorVedelem({AddNewCim, MentesProbalja, UpdateDorvalin});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return false;
    FokuszSzin(Text3, true);
    return true;
}

bool cikkszamform::Text5_GotFocus()
{
    const Vedelem v = UresSorVedelem({AddNewCim, MentesProbalja, UpdateDorvalin});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return false;
    FokuszSzin(Text5, true);
    return true;
}

bool cikkszamform::Text6_GotFocus()
{
    const Vedelem v = UresSorVedelem(
        {AddNewCim, QStringLiteral("A rekord még nem menthető! Valószínűleg nincs frissítve a táblastruktúra!"),
         QStringLiteral("FIGYELEM! (Cikkszam update HIBA!)")});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return false;
    FokuszSzin(Text6, true);
    return true;
}

void cikkszamform::Text28_GotFocus()
{
    // A changed text counts as an edit of the origin flag and is saved with the row.
    const QString nagy = Text28.text().toUpper();
    if (nagy != Text28.text())
        Text28.setText(nagy);
}

void cikkszamform::Text2_Click()
{
    RegiMegnevezes = Text2.text();
    RegiArukod = Text16.text();
}

void cikkszamform::Text4_KeyPress(int& key)
{
    // The guard comes before the filter; when it fails the key goes through as typed.
    const Vedelem v = UresSorVedelem({AddNewCim, MentesProbalja, UpdateDorvalin});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return;
    key = ui::KeyFilter::decimal().apply(key);
}

// --- type-ahead ------------------------------------------------------------------------------

void cikkszamform::TipusKereses(ui::TextBox& box, const QString& mezo)
{
    // The typed text is a literal prefix: only * and ? keep a wildcard meaning, and no
    // character of it reaches a statement as anything but a value.
    const QString minta = box.text() + QLatin1Char('*');
    if (minta == QStringLiteral("*"))
        return;
    dialogs().setPointer(Pointer::Hourglass);
    if (Cikkszam.isOpen()) {
        ui::dbStep([&] { Cikkszam.rs().findFirst({{mezo, engine::Compare::Like, minta}}); },
                   {.arrow = false, .beep = false, .report = [this](const DbError& e) {
                        // The row left could not be saved; a search that finds nothing reports nothing.
                        if (e.isLock() || e.kind() == engine::ErrorKind::FieldTooSmall
                            || e.kind() == engine::ErrorKind::Other)
                            ui::showRefusal(e, MentesiHiba());
                    }});
    }
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::Text32_Change()
{
    TipusKereses(Text32, QStringLiteral("cikkszám"));
}

void cikkszamform::Text33_Change()
{
    TipusKereses(Text33, QStringLiteral("megnevezés"));
}

void cikkszamform::Text34_Change()
{
    Text32.setText(QString());
    Text33.setText(QString());
    TipusKereses(Text34, QStringLiteral("ARUKOD"));
}
