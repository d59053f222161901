// A file that must not be written, because it or its folder is marked read-only: a save is
// refused at once as read-only, a refusal that trying again cannot lift, and nothing is written.
// The engine decides from the marks itself, so an administrator's account, which the system
// lets write anyway, is refused as well.
#include "Database.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace engine;

TEST(ReadOnlyFiles, AnInsertIntoAReadOnlyFileOrAFileOfAReadOnlyFolderIsALastingReadOnlyRefusal)
{
    struct Case {
        const char* name;
        bool folder;   // the folder is marked read-only, not the file
    };
    for (const Case c : {Case{"read-only file", false}, Case{"read-only folder", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.file("betarol.mdb");
        Database::create(path)->createTable("T", {{"x", FieldType::Text, 20}});
        const QByteArray marked = QFile::encodeName(c.folder ? folder.path() : path);
        ASSERT_EQ(::chmod(marked.constData(), c.folder ? 0555 : 0444), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();

        try {
            Database::openIsolated(path)->execute("INSERT INTO T (x) VALUES ('y')");
            ADD_FAILURE() << "the insert was saved";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::CannotSave);
            EXPECT_TRUE(e.lasting());
            EXPECT_EQ(e.message(), QString::fromUtf8("Az adatbázis csak olvasható, nem menthető: betarol.mdb"));
        }
        file.seek(0);
        EXPECT_EQ(file.readAll(), before);
        EXPECT_FALSE(QFile::exists(path + "-journal"));
        ::chmod(marked.constData(), c.folder ? 0700 : 0644);
    }
}
