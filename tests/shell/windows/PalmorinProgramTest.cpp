// The built program, started in a warehouse folder as a person starts it: a start that cannot
// open the warehouse says why on the error output and ends with a failure status, and it ends
// without anybody at the keyboard.
#include "support/Warehouse.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Time for a start on a machine that is busy with other builds: a start that has not ended by
// then is taken to wait on something, which is what the test is to find.
constexpr int kPatienceMs = 60000;

void overwrite(const QString& file, const QByteArray& content)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

TEST(PalmorinProgram, AFailedStartEndsWithAFailureStatusAndSaysWhyOnTheErrorOutput)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString says;
    };
    const Case cases[] = {
        {"no main database", [] { QFile::remove(QStringLiteral("vixrakt.kmx")); },
         QString::fromUtf8("A munkakönyvtárban nem található a fő adatbázis: vixrakt.kmx")},
        {"a main database that is no database", [] { overwrite(QStringLiteral("vixrakt.kmx"), QByteArray(4096, 'x')); },
         QString::fromUtf8("A fő adatbázis (vixrakt.kmx) nem nyitható meg!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse wh;   // the program runs in it
        c.prepare();

        QProcess palmorin;
        palmorin.setWorkingDirectory(wh.path());
        palmorin.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return env;
        }());
        palmorin.start(QStringLiteral(PALMORIN_PROGRAM), {});
        ASSERT_TRUE(palmorin.waitForStarted(kPatienceMs)) << palmorin.errorString().toStdString();
        const bool ended = palmorin.waitForFinished(kPatienceMs);
        if (!ended) {
            palmorin.kill();
            palmorin.waitForFinished(kPatienceMs);
        }
        const QString errors = QString::fromUtf8(palmorin.readAllStandardError());

        ASSERT_TRUE(ended) << "the program did not end after a failed start";
        EXPECT_EQ(palmorin.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_NE(palmorin.exitCode(), 0) << "a failed start ends with a failure status";
        EXPECT_TRUE(errors.contains(c.says)) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8("A program kilép."))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QDir::toNativeSeparators(QDir(wh.path()).canonicalPath())))
            << "the working folder is named: " << errors.toStdString();
    }
}
