/*
 * Gives each supplier test a fresh warehouse folder and a scripted dialog double, resets the
 * Module1 globals the windows read, and afterwards closes every form and drops any injected engine
 * failure. Static helpers write rows straight into beraktar of betarol.mdb and into BEVET and
 * KIVET of vixrakt.kmx, and read values back through a connection of their own. A window loaded
 * before its rows change has to be refreshed to see them, as the empty-table print test does.
 */
#pragma once
// A fresh warehouse, the dialog double failing the test on any unscripted question, and the
// rows the supplier windows work on.
#include "Database.h"
#include "EngineTestAccess.h"
#include "FormBase.h"
#include "Module1.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QDate>
#include <gtest/gtest.h>

class SupplierFixture : public ::testing::Test {
protected:
    using Value = engine::Value;
    using Fields = support::Fields;

    void SetUp() override
    {
        // An unscripted question fails the test instead of blocking it.
        dialogs.onUnexpected = [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); };
        // A test may leave the print cancel flag set; every test starts from 0.
        Module1::NyomtatasMegszakitva = 0;
        Module1::JogosultsagSzint = QStringLiteral("0");
        Module1::FelhasznaloKod.clear();
        Module1::FelhasznaloNev.clear();
        // Print output goes into the test's own warehouse folder.
        dialogs.setPrintFolder(warehouse.path());
    }
    void TearDown() override
    {
        ui::Forms::clear();
        engine::test_hooks::clearFailures();
    }

    static std::shared_ptr<engine::Database> db(const char* file) { return engine::Database::open(QString::fromUtf8(file)); }
    static void insert(const char* file, const QString& table, const Fields& fields)
    {
        support::insertRow(QString::fromUtf8(file), table, fields);
    }
    // A supplier with a name (Null when name is the null value) and an identifier.
    static void supplier(const Value& name, int id, const Fields& more = {})
    {
        // recordID is always written; BerNev is written only for a non-null name, so the column
        // stays Null otherwise; extra fields come last.
        Fields f{{"recordID", Value(id)}};
        if (!name.isNull())
            f.push_back({"BerNev", name});
        f.insert(f.end(), more.begin(), more.end());
        insert("betarol.mdb", "beraktar", f);
    }
    static void suppliers(int n)
    {
        // Names are padded to two digits, so i = 3 gives "Szállító 03" and text order matches
        // number order up to 99.
        for (int i = 1; i <= n; ++i)
            supplier(QStringLiteral("Szállító %1").arg(i, 2, 10, QLatin1Char('0')), i,
                     {{"BerIrszam", QString::number(1000 + i)}, {"BerOrszag", "HU"}, {"BerSzekhely", QStringLiteral("Győr")},
                      {"BerCim", QStringLiteral("Fő utca %1.").arg(i)}, {"BerTelefon", "96123456"}, {"BerFax", "96654321"}});
    }
    static void receipt(const QString& owner, const QString& description, const Value& quantity, const Value& net,
                        const Fields& more = {})
    {
        Fields f{{"ELADONEV", owner}, {"MEGNEVEZES", description}, {"MENNYISEG", quantity}, {"NETTO", net}};
        f.insert(f.end(), more.begin(), more.end());
        insert("vixrakt.kmx", "BEVET", f);
    }
    // Goods issue fills these lines; the tests write them straight into the table.
    static void issue(const QString& customer, const QString& description, const Value& quantity)
    {
        insert("vixrakt.kmx", "KIVET", {{"VEVONEV", customer}, {"MEGNEVEZES", description}, {"MENNYISEG", quantity}});
    }

    // What another workstation reads from a file.
    static Value stored(const char* file, const QString& sql, const engine::Params& params = {})
    {
        // Opens its own connection, so a value typed into a window but not saved does not show
        // here.
        return engine::Database::openIsolated(QString::fromUtf8(file))->scalar(sql, params);
    }
    static QStringList names()
    {
        QStringList out;
        // Rows come in recordID order, and a Null name is listed as "<Null>".
        auto rs = engine::Database::openIsolated("betarol.mdb")->openRecordset("select BerNev from beraktar order by recordID");
        for (; !rs->eof(); rs->moveNext())
            out << (rs->value(0).isNull() ? QStringLiteral("<Null>") : rs->value(0).asText());
        return out;
    }

    Warehouse warehouse;
    ui::ScriptedDialogs dialogs;
};
