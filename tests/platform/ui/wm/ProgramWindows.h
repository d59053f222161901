#pragma once
// The program's windows registered as the program registers them, for a test that types with
// xdotool; skipped where xdotool is missing.
#include "Ablakok.h"
#include "AblakokRegisztralasa.h"
#include "FormBase.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ui::Ablakok::clear();
        AblakokRegisztralasa();
    }
    void TearDown() override
    {
        ui::Forms::clear();
        ui::Ablakok::clear();
    }
};
