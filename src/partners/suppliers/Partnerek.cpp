#include "Partnerek.h"

#include "Format.h"
#include "Module1.h"
#include "Recordset.h"

#include <QApplication>

namespace partners {

std::vector<QString> beszallitoOszlopok()
{
    std::vector<QString> out;
    for (const char* f : {"BerNev", "BerIrszam", "BerSzekhely", "BerCim", "BerTelefon", "BerFax", "BerMobil", "BerAdoszam",
                          "BerSzamlaszam", "recordID", "Kapcsolattartó", "BerOrszag", "UgyfelStatus"})
        out.push_back(QString::fromUtf8(f));
    return out;
}

ListaSor beszallitoSor(const engine::Recordset& rs)
{
    const auto szoveg = [&rs](const char* mezo) { return Funcs::NullSzovegText(rs.value(QString::fromUtf8(mezo))); };
    return {szoveg("BerNev"), szoveg("BerIrszam"), szoveg("BerOrszag"), szoveg("BerSzekhely"), szoveg("BerCim"),
            szoveg("BerTelefon") + QStringLiteral(" / ") + szoveg("BerFax")};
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

void azonositoMezo(ui::TextBox& box)
{
    box.setEnabled(false);
    box.setReadOnly(true);
    box.setAlignment(Qt::AlignCenter);
    QFont vastag = box.font();
    vastag.setBold(true);
    box.setFont(vastag);
    ui::setBackColor(&box, QApplication::palette().color(QPalette::ToolTipBase));
}

ui::Label* felirat(QWidget* form, const QString& szoveg, int left, int top, bool alahuzott)
{
    auto* l = new ui::Label(form, szoveg);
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
