#pragma once
// What the tests of the shell's windows share: a fresh warehouse, the scripted dialogs that fail
// the test on any box nobody expected, and reading the files as a user would find them.

#include "Database.h"
#include "EngineTestAccess.h"
#include "FormBase.h"
#include "Module1.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/Warehouse.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = std::make_unique<ui::ScriptedDialogs>();
        d->onUnexpected = [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); };
        engine::test_hooks::clearFailures();
        Module1::JogosultsagSzint = QStringLiteral("0");
        Module1::VerzioJel = QStringLiteral("9");
        Module1::FelhasznaloKod.clear();
        Module1::FelhasznaloNev.clear();
        Module1::SegedletKulcs.clear();
    }
    void TearDown() override
    {
        ui::Forms::clear();
        engine::test_hooks::clearFailures();
        d.reset();
    }

    // One value of a statement run on a file of the warehouse.
    static engine::Value ertek(const QString& file, const QString& sql, const engine::Params& params = {})
    {
        return engine::Database::open(file)->scalar(sql, params);
    }
    static int darab(const QString& file, const QString& table)
    {
        return int(engine::Database::open(file)->recordCount(table));
    }
    static void futtat(const QString& file, const QString& sql, const engine::Params& params = {})
    {
        engine::Database::open(file)->execute(sql, params);
    }
    // The text of a printed page.
    static QString pdfSzoveg(const QString& path) { return pdfText(path, false); }

    Warehouse wh;
    std::unique_ptr<ui::ScriptedDialogs> d;
};
