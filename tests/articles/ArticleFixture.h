#pragma once
// A fresh warehouse with the article window over it: articles and movement lines written
// straight into the files, the dialog double scripted by the test, the window's results read
// back from the files.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Module1.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "cikkszamform.h"
#include "support/Warehouse.h"

#include <QTest>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

class ArticleFixture : public ::testing::Test {
protected:
    using Mezok = std::vector<std::pair<QString, engine::Value>>;

    void SetUp() override
    {
        Module1::JogosultsagSzint = QStringLiteral("0");
        Module1::UjAdatMod = 0;
        d.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    void TearDown() override
    {
        ui::Forms::clear();
        engine::test_hooks::clearFailures();
    }

    std::shared_ptr<engine::Database> betarol() { return engine::Database::open(QStringLiteral("betarol.mdb")); }
    std::shared_ptr<engine::Database> vixrakt() { return engine::Database::open(QStringLiteral("vixrakt.kmx")); }

    static void sor(engine::Database& db, const QString& tabla, const Mezok& mezok)
    {
        QStringList nevek, jelek;
        engine::Params ertekek;
        for (const auto& [nev, ertek] : mezok) {
            nevek << QLatin1Char('[') + nev + QLatin1Char(']');
            jelek << QStringLiteral("?");
            ertekek.push_back(ertek);
        }
        db.execute(QStringLiteral("insert into [%1] (%2) values (%3)").arg(tabla, nevek.join(','), jelek.join(',')),
                   ertekek);
    }
    void cikk(const Mezok& mezok) { sor(*betarol(), QStringLiteral("Cikkszám"), mezok); }
    void cikk(const QString& szam, const QString& nev, const Mezok& tobbi = {})
    {
        Mezok m{{QStringLiteral("cikkszám"), szam}, {QStringLiteral("megnevezés"), nev},
                {QStringLiteral("mennyiségi egység"), QStringLiteral("db")}};
        m.insert(m.end(), tobbi.begin(), tobbi.end());
        cikk(m);
    }

    // A field of the article with the given number, as the file holds it.
    engine::Value cikkMezo(const QString& szam, const QString& mezo)
    {
        return betarol()->scalar(QStringLiteral("select [%1] from [Cikkszám] where [cikkszám] = ?").arg(mezo), {szam});
    }
    int cikkDarab() { return int(betarol()->scalar(QStringLiteral("select count(*) from [Cikkszám]")).asInt()); }
    QStringList naplo()
    {
        auto rs = engine::Database::open(QStringLiteral("regiszt.mdb"))
                      ->openRecordset(QStringLiteral("select RegTevekenyseg from [Regisztrálás]"), {},
                                      engine::OpenMode::Snapshot);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).asText();
        return out;
    }

    // The window shown as the menu shows it; the double leaves it open for the test.
    cikkszamform& ablak()
    {
        cikkszamform& w = cikkszamform::instance();
        w.showModal();
        return w;
    }
    static QString aktualis(cikkszamform& w, const QString& mezo = QStringLiteral("cikkszám"))
    {
        return w.Cikkszam.rs().value(mezo).asText();
    }
    // Moves the window to the article with the given number, as a click in the grid would.
    static void ugras(cikkszamform& w, const QString& szam)
    {
        ASSERT_TRUE(w.Cikkszam.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, szam}}));
    }
    // Types into a box key by key, through its key handling, as a person would.
    static void gepel(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(w, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    Warehouse wh;
    ui::ScriptedDialogs d;
};
