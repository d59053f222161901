#pragma once
// The supplier tests' warehouse and dialog double, with the addressee rows the customer windows
// work on.
#include "partners/suppliers/SupplierFixture.h"

class CustomerFixture : public SupplierFixture {
protected:
    // An addressee with a name (Null when name is the null value) and an identifier (none when
    // id is 0).
    static void customer(const Value& name, int id, const Fields& more = {})
    {
        Fields f;
        if (id != 0)
            f.push_back({"recordID", Value(id)});
        if (!name.isNull())
            f.push_back({"CimNev", name});
        f.insert(f.end(), more.begin(), more.end());
        insert("kitarol.mdb", QStringLiteral("Címzett"), f);
    }
    static QString vevoNev(int i) { return QStringLiteral("Vevő %1").arg(i, 2, 10, QLatin1Char('0')); }
    static void customers(int n)
    {
        for (int i = 1; i <= n; ++i)
            customer(vevoNev(i), i,
                     {{"CimIrszam", QString::number(1000 + i)}, {"CimOrszag", "HU"}, {"CimSzekhely", QStringLiteral("Pécs")},
                      {"CimCim", QStringLiteral("Rákóczi út %1.").arg(i)}, {"CimTelefon", "72123456"}, {"CimFax", "72654321"}});
    }
    // An issue line as goods issue writes it.
    static void issueLine(const QString& customer, const QString& description, const Value& quantity, const Value& net,
                          const Value& purchase = Value::null())
    {
        insert("vixrakt.kmx", "KIVET",
               {{"VEVONEV", customer}, {"MEGNEVEZES", description}, {"MENNYISEG", quantity}, {"NETTO", net}, {"BESZERZAR", purchase}});
    }
    // Names and identifiers in stored order, as another workstation reads them.
    static QStringList customerRows()
    {
        QStringList out;
        auto rs = engine::Database::openIsolated("kitarol.mdb")->openRecordset(QStringLiteral("select CimNev, recordID from Címzett"));
        for (; !rs->eof(); rs->moveNext())
            out << (rs->value(0).isNull() ? QStringLiteral("<Null>") : rs->value(0).asText()) + QLatin1Char('=')
                    + (rs->value(1).isNull() ? QStringLiteral("<Null>") : QString::number(rs->value(1).asInt()));
        return out;
    }
    static int logRows(const QString& action)
    {
        return int(stored("regiszt.mdb", QStringLiteral("select count(*) from Regisztrálás where RegTevekenyseg = ?"), {Value(action)})
                       .asInt());
    }
};
