/*
 * Test fixture for the receipt tests: each test gets a fresh warehouse folder, and the program's
 * global settings are reset before each test. Helpers write articles, suppliers, receipt lines and
 * documents into betarol.mdb and vixrakt.kmx. Readers check the result on connections apart from
 * those the code under test holds. On teardown, open forms and engine failure hooks are cleared,
 * since both outlive a single test. Where a peer program is built, `peer` starts it and `finish`
 * collects its output line by line.
 */
#pragma once
// A fresh warehouse with a few articles and suppliers, the dialog double failing the test on any
// unscripted question, and readers of what another workstation would find in the files.
#include "Database.h"
#include "EngineTestAccess.h"
#include "DataControl.h"
#include "FormBase.h"
#include "Module1.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QDate>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>

class ReceiptFixture : public ::testing::Test {
protected:
    using Value = engine::Value;
    using Fields = support::Fields;

    void SetUp() override
    {
        // ADD_FAILURE is non-fatal, so an unscripted dialog is reported and the test still runs on
        // to its own checks.
        dialogs.onUnexpected = [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); };
        // Module1 holds static state shared by every test in the process, so the mode, interrupt
        // flag, user and level are reset here.
        Module1::UjAdatMod = 0;
        Module1::NyomtatasMegszakitva = 0;
        Module1::FelhasznaloKod.clear();
        Module1::FelhasznaloNev.clear();
        Module1::JogosultsagSzint = QStringLiteral("0");
        Module1::VerzioJel = QStringLiteral("9");
        Module1::SegedletKulcs.clear();
        // Printed output goes into the warehouse folder, which is fresh for each test.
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
    static void addArticle(const QString& number, const QString& name, const Value& stock, const Fields& more = {})
    {
        // The stock goes into MENNYISEG and any extra fields follow the base three. For example,
        // addArticle("C1", "Csavar M8", 144.0) writes one Cikkszám row with those three columns.
        Fields f{{QStringLiteral("cikkszám"), number}, {QStringLiteral("megnevezés"), name}, {"MENNYISEG", stock}};
        f.insert(f.end(), more.begin(), more.end());
        insert("betarol.mdb", QStringLiteral("Cikkszám"), f);
    }
    static void addSupplier(const QString& name, const QString& postalCode = {}, const QString& town = {})
    {
        insert("betarol.mdb", "beraktar", {{"BerNev", name}, {"BerIrszam", postalCode}, {"BerSzekhely", town},
                                           {"BerCim", QStringLiteral("Fő utca 1.")}, {"BerAdoszam", "12345678-2-41"}});
    }
    static void addLine(const Fields& fields) { insert("vixrakt.kmx", "BEVET", fields); }
    static void addDocument(qint64 number, const QString& supplier, const QDate& day, const Fields& more = {})
    {
        // The number is stored as a 64-bit integer, and the description defaults from it: document
        // 7 is named "Áru 7".
        Fields f{{QStringLiteral("Sorszám"), Value(std::int64_t(number))}, {QStringLiteral("EladóNeve"), supplier},
                 {QStringLiteral("Dátum"), Value(day)}, {QStringLiteral("Megnevezés"), QStringLiteral("Áru %1").arg(number)}};
        f.insert(f.end(), more.begin(), more.end());
        insert("vixrakt.kmx", QStringLiteral("BeveteliBizonylat"), f);
    }

    // What another workstation reads from a file.
    static Value stored(const char* file, const QString& sql, const engine::Params& params = {})
    {
        // Each call opens a new isolated connection instead of reusing one from db().
        return engine::Database::openIsolated(QString::fromUtf8(file))->scalar(sql, params);
    }
    static double stockOf(const QString& article)
    {
        return stored("betarol.mdb", QStringLiteral("select MENNYISEG from Cikkszám where cikkszám = ?"), {Value(article)}).asDouble();
    }
    static int rows(const char* file, const QString& table)
    {
        // The name is bracketed so table names with accents, such as Cikkszám, are accepted.
        return int(stored(file, QStringLiteral("select count(*) from [%1]").arg(table)).asInt());
    }
    // Every row of a column, in the table's stored order.
    static QStringList column(const char* file, const QString& sql)
    {
        // The snapshot is read by index, taking column 0 of each row and turning it into text with
        // NullSzovegText.
        auto rs = engine::Database::openIsolated(QString::fromUtf8(file))->openRecordset(sql, {}, engine::OpenMode::Snapshot);
        QStringList out;
        for (int i = 0; i < rs->recordCount(); ++i)
            out << Funcs::NullSzovegText(rs->valueAt(i, 0));
        return out;
    }

#ifdef RECEIPTS_PEER
    // The program path is fixed at build time. A start that takes over 5 s only records a failure,
    // and the process is still returned.
    static std::unique_ptr<QProcess> peer(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(RECEIPTS_PEER), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
#endif
    static QStringList finish(QProcess& p)
    {
        // Waits up to 60 s, then splits standard output at newlines and drops empty lines.
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    Warehouse warehouse;
    ui::ScriptedDialogs dialogs;
};
