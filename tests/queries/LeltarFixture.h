#pragma once
// A fresh warehouse with receipt and issue lines for the inventory count, the dialog double
// failing the test on any unscripted question, and readers of what another workstation finds
// in LELTAR.
#include "Database.h"
#include "FormBase.h"
#include "Module1.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QDate>
#include <gtest/gtest.h>

class LeltarFixture : public ::testing::Test {
protected:
    using Value = engine::Value;
    using Fields = support::Fields;

    void SetUp() override
    {
        dialogs.onUnexpected = [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); };
        dialogs.setPrintFolder(warehouse.path());
    }
    void TearDown() override { ui::Forms::clear(); }

    static std::shared_ptr<engine::Database> vixrakt() { return engine::Database::open(QStringLiteral("vixrakt.kmx")); }

    static void insert(const QString& table, const Fields& fields)
    {
        support::insertRow(QStringLiteral("vixrakt.kmx"), table, fields);
    }
    // A receipt (BEVET) or issue (KIVET) line; a Null VAT where afa is Null.
    static void receipt(const QString& nev, const QString& me, const Value& afa, double netto, double menny,
                        const QDate& nap = QDate::currentDate())
    {
        insert("BEVET", {{"MEGNEVEZES", nev}, {"MENNY_EGYS", me}, {"AFA", afa}, {"NETTO", netto}, {"MENNYISEG", menny},
                         {"BEDATUM", Value(nap)}});
    }
    static void issue(const QString& nev, const QString& me, const Value& afa, double netto, double menny,
                      const QDate& nap = QDate::currentDate())
    {
        insert("KIVET", {{"MEGNEVEZES", nev}, {"MENNY_EGYS", me}, {"AFA", afa}, {"NETTO", netto}, {"MENNYISEG", menny},
                         {"KIDATUM", Value(nap)}});
    }
    // A stored snapshot line of a day, as another workstation reads it.
    static void line(const QDate& nap, const Fields& fields) 
    {
        Fields f{{"TS", Value(nap)}};
        f.insert(f.end(), fields.begin(), fields.end());
        insert("LELTAR", f);
    }
    static Value stored(const QString& sql, const engine::Params& params = {})
    {
        return engine::Database::openIsolated(QStringLiteral("vixrakt.kmx"))->scalar(sql, params);
    }
    static int linesOf(const QDate& nap)
    {
        return int(stored(QStringLiteral("SELECT COUNT(*) FROM LELTAR WHERE TS = ?"), {Value(nap)}).asInt());
    }
    // One field of today's line of that description.
    static Value todays(const QString& nev, const QString& field)
    {
        return stored(QStringLiteral("SELECT [%1] FROM LELTAR WHERE TS = ? AND NEV = ?").arg(field),
                      {Value(QDate::currentDate()), nev});
    }

    Warehouse warehouse;
    ui::ScriptedDialogs dialogs;
};
