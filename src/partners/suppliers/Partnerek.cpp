/*
 * Helpers the partner windows share: the supplier table's column list and printed row, a refusal
 * description that drops a half-made edit, the delete-rights check, a turnover sum, a key watcher,
 * grid and edit-box setup, a name search over a data control and a few builders of the windows'
 * look. Each works only on the widgets, data controls or recordsets it is given.
 */
#include "Partnerek.h"

#include "DataControl.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Recordset.h"

#include <QApplication>
#include <QEvent>

namespace partners {

std::vector<QString> beszallitoOszlopok()
{
    std::vector<QString> out;
    // The order here is the grid's column order; fromUtf8 keeps the accented field name intact.
    for (const char* f : {"BerNev", "BerIrszam", "BerSzekhely", "BerCim", "BerTelefon", "BerFax", "BerMobil", "BerAdoszam",
                          "BerSzamlaszam", "recordID", "Kapcsolattartó", "BerOrszag", "UgyfelStatus"})
        out.push_back(QString::fromUtf8(f));
    return out;
}

ListaSor beszallitoSor(const engine::Recordset& rs)
{
    const auto szoveg = [&rs](const char* mezo) { return Funcs::NullSzovegText(rs.value(QString::fromUtf8(mezo))); };
    // Country comes third here though it is twelfth among the grid columns; telephone and fax
    // always share the last cell, e.g. "1234 / 5678", or " / " when both are empty.
    return {szoveg("BerNev"), szoveg("BerIrszam"), szoveg("BerOrszag"), szoveg("BerSzekhely"), szoveg("BerCim"),
            szoveg("BerTelefon") + QStringLiteral(" / ") + szoveg("BerFax")};
}

ui::Refusal mentesiHiba(ui::DataControl& adatok)
{
    return {.title = QStringLiteral("FIGYELEM! Adatmentési hiba!"),
            .icon = ui::Icon::Exclamation,
            .byKind = {{engine::ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")},
                       {engine::ErrorKind::CannotSave, QStringLiteral("A rekord még nem menthető! Próbálja újra!")}},
            .undo = [&adatok] {
                // The undo captures adatok by reference, so the data control must outlive the
                // returned Refusal; it cancels only when the recordset exists and has an edit or
                // add pending.
                if (engine::Recordset* rs = adatok.recordset(); rs && rs->editMode() != engine::EditMode::None)
                    rs->cancelUpdate();
            }};
}

bool TorlesJogosult()
{
    // The message names levels 0 to 2 as required and shows the person's own level in its title.
    if (Module1::JogosultsagAlatt(3))
        return true;
    ui::dialogs().beep();
    ui::dialogs().message(QStringLiteral("A törléshez 0-2 jogosultság szükséges!"),
                          QStringLiteral("FIGYELEM! Jogosultsági szintje: ") + Module1::JogosultsagSzint, ui::Icon::Exclamation,
                          ui::Buttons::OK);
    return false;
}

double nettoForgalom(engine::Recordset& rs)
{
    double osszeg = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        osszeg += Module1::NullSzam(rs.value(QStringLiteral("NETTO"))).asDouble()
            * Module1::NullSzam(rs.value(QStringLiteral("MENNYISEG"))).asDouble();
    rs.moveFirst();
    return osszeg;
}

namespace {
class BillentyuFigyelo : public QObject {
public:
    BillentyuFigyelo(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}

protected:
    // Returning false lets every key still reach the watched widget; the filter only observes.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};
} // namespace

void billentyukre(QWidget* w, std::function<void()> f)
{
    // The filter is parented to w, so Qt deletes it with the widget; each call adds one more
    // filter.
    w->installEventFilter(new BillentyuFigyelo(w, std::move(f)));
}

std::vector<ui::GridColumn> racsOszlopok(const std::vector<QString>& mezok, bool csakOlvas)
{
    std::vector<ui::GridColumn> out;
    // recordID stays read-only even when csakOlvas is false; the column's other members are left
    // empty or zero.
    for (const QString& f : mezok)
        out.push_back({f, {}, 0, csakOlvas || f == QLatin1String("recordID")});
    return out;
}

void orszagRacs(ui::DataGrid& racs)
{
    racs.setColumns(racsOszlopok({QStringLiteral("Országjel"), QStringLiteral("Ország")}, true));
    racs.setFocusColour(true);
}

void dobozok(std::initializer_list<Doboz> dobozok)
{
    for (const Doboz& d : dobozok) {
        d.box->setMaxLength(d.hossz);
        d.box->setFocusColour(true);
        if (d.szamjegy)
            d.box->setKeyFilter(ui::KeyFilter::digits());
        if (d.kozepre)
            d.box->setAlignment(Qt::AlignCenter);
    }
}

void nevKereses(ui::DataControl& adatok, const QString& mezo, const QString& kerdes, const QString& cim,
                const QString& nincsIlyen, const ui::Refusal& hiba)
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(ui::Pointer::Arrow);
    const QString valasz = d.input(kerdes, cim);
    d.setPointer(ui::Pointer::Hourglass);
    // An empty answer or a closed data control leaves the list where it stood.
    if (valasz.isEmpty() || !adatok.isOpen()) {
        d.setPointer(ui::Pointer::Arrow);
        return;
    }
    engine::Recordset& rs = adatok.rs();
    bool megvan = false;
    // The answer plus '*' makes a prefix pattern: "Kov" matches "Kovács Kft."; when the database
    // refuses, dbStep reports it with hiba and the search ends there.
    if (!ui::dbStep([&] { megvan = rs.findFirst({{mezo, engine::Compare::Like, engine::Value(valasz + QLatin1Char('*'))}}); }, hiba))
        return;
    if (!megvan) {
        d.setPointer(ui::Pointer::Arrow);
        d.beep();
        d.message(nincsIlyen, {}, ui::Icon::None, ui::Buttons::OK);
        // With no match the list returns to its first row, skipped when there are no rows to go
        // to.
        if (rs.recordCount() > 0)
            ui::dbStep([&] { rs.moveFirst(); }, hiba);
    }
    d.setPointer(ui::Pointer::Arrow);
}

ui::Label* keresoSav(QWidget* form, const QString& felirat)
{
    auto* l = new ui::Label(form, felirat);
    QFont vastag = l->font();
    vastag.setBold(true);
    l->setFont(vastag);
    l->setAlignment(Qt::AlignCenter);
    ui::setBackColor(l, ui::vbColor(0xFF0000));
    ui::setForeColor(l, Qt::white);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// A disabled box is drawn greyed; copying the active text colour into the disabled group keeps its
// text readable, and read-only still blocks typing if it is enabled again.
void csakMutat(ui::TextBox& box)
{
    box.setEnabled(false);
    box.setReadOnly(true);
    QPalette p = box.palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    box.setPalette(p);
}

void azonositoMezo(ui::TextBox& box)
{
    csakMutat(box);
    box.setAlignment(Qt::AlignCenter);
    QFont vastag = box.font();
    vastag.setBold(true);
    box.setFont(vastag);
    // The background comes from the application palette's tool-tip colour, not from the box's own
    // palette.
    ui::setBackColor(&box, QApplication::palette().color(QPalette::ToolTipBase));
}

ui::Label* felirat(QWidget* form, const QString& szoveg, int left, int top, bool alahuzott)
{
    auto* l = new ui::Label(form, szoveg);
    // Positions are given in twips, as in the print layouts, and turned into widget coordinates by
    // ui::tw.
    l->move(ui::tw(left), ui::tw(top));
    if (alahuzott) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
    }
    l->setAutoSize(true);
    return l;
}

} // namespace partners
