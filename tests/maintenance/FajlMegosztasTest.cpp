// Files the programs create in a warehouse folder that several accounts share: whatever mask the
// account starts with, they are open to the folder's group as the folder is.
#include "Database.h"
#include "FileSharing.h"
#include "support/Warehouse.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

struct MaskKept {
    mode_t previous = ::umask(022);
    ~MaskKept() { ::umask(previous); }
};

} // namespace

TEST(FileSharing, WhatTheProgramsCreateFollowsTheFoldersGroupAccess)
{
    struct Case {
        const char* name;
        mode_t folder;
        mode_t accountMask;
        mode_t newFile;      // a printed page, made as any file is made
        mode_t lockFile;
    };
    const Case cases[] = {
        {"shared folder, private account", 02775, 077, 0660, 0666},
        {"shared folder, usual account", 02775, 022, 0664, 0666},
        {"group may only read", 0755, 077, 0640, 0666},
        {"private folder", 0700, 077, 0600, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse warehouse;
        MaskKept kept;
        ASSERT_EQ(::chmod(QFile::encodeName(warehouse.path()).constData(), c.folder), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(warehouse.file("betarol.mdb")).constData(), 0664), 0);
        ::umask(c.accountMask);

        engine::shareNewFilesAsFolder(warehouse.path());

        QFile page(warehouse.file("bizonylat.pdf"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.close();
        EXPECT_EQ(modeOf(page.fileName()), c.newFile);

        // The lock file and the journal of a shared database file.
        auto db = engine::Database::openIsolated(warehouse.file("betarol.mdb"));
        EXPECT_EQ(modeOf(warehouse.file("betarol.ldb")), c.lockFile);
        db->transaction([&] {
            db->execute("INSERT INTO [Cikkszám] ([cikkszám]) VALUES (?)", {engine::Value(QStringLiteral("C1"))});
            EXPECT_EQ(modeOf(warehouse.file("betarol.mdb-journal")), 0664u);
        });
    }
}
