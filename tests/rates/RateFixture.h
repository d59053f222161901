#pragma once
// A fresh warehouse with rate rows written straight into betarol.mdb and currency pairs into
// parameter.kmx; the windows' results are read back from the files.
#include "Database.h"
#include "EngineTestAccess.h"
#include "FormBase.h"
#include "Module1.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "support/Warehouse.h"

#include <QDate>
#include <gtest/gtest.h>

class RateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module1::JogosultsagSzint = QStringLiteral("0");
        d.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    void TearDown() override
    {
        ui::Forms::clear();
        engine::test_hooks::clearFailures();
    }

    std::shared_ptr<engine::Database> betarol() { return engine::Database::open(QStringLiteral("betarol.mdb")); }

    // One rate row; week and year as given (they need not follow the date).
    void sor(const QString& tabla, const QString& nem, double arfolyam, const QDate& nap, int het, int ev,
             int recordId = 0, int egyseg = 1)
    {
        betarol()->execute(QStringLiteral("INSERT INTO [%1] ([DevizaEgység], [DevizaNem], [Árfolyam], [Alkalmazás ideje], "
                                          "[Alkalmazás hete], [AlkalmazasEve], [RecordID]) VALUES (?, ?, ?, ?, ?, ?, ?)")
                               .arg(tabla),
                           {engine::Value(egyseg), engine::Value(nem), engine::Value(arfolyam), engine::Value(nap),
                            engine::Value(het), engine::Value(ev),
                            recordId ? engine::Value(recordId) : engine::Value::null()});
    }
    int sorDarab(const QString& tabla, const QString& feltetel = QStringLiteral("1 = 1"), const engine::Params& p = {})
    {
        return int(betarol()->scalar(QStringLiteral("SELECT Count(*) FROM [%1] WHERE %2").arg(tabla, feltetel), p).asInt());
    }
    // A column of every row in table order, as text ("" for Null).
    QStringList oszlop(const QString& tabla, const QString& mezo)
    {
        auto rs = betarol()->openRecordset(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY rowid").arg(mezo, tabla), {},
                                           engine::OpenMode::Snapshot);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).asText();
        return out;
    }
    // Another workstation holding a row locked, as its open edit does.
    std::unique_ptr<engine::Recordset> masikGepZarolja(const QString& tabla, int pozicio,
                                                       std::shared_ptr<engine::Database>& masik)
    {
        masik = engine::Database::openIsolated(QStringLiteral("betarol.mdb"));
        auto rs = masik->openRecordset(tabla);
        rs->setAbsolutePosition(pozicio);
        rs->edit();
        return rs;
    }

    Warehouse wh;
    ui::ScriptedDialogs d;
};
