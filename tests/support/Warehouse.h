#pragma once
// A fresh warehouse folder made from the templates beside the test program; the test works
// in it as the program works in its warehouse folder.
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class Warehouse : public TempFolder {
public:
    Warehouse()
    {
        const QDir templates(QCoreApplication::applicationDirPath() + QStringLiteral("/Data"));
        const QStringList files = templates.entryList(QDir::Files);
        EXPECT_FALSE(files.isEmpty()) << "no templates in " << templates.path().toStdString();
        for (const QString& f : files) QFile::copy(templates.filePath(f), file(f));
    }
};
