#pragma once
// The peer program of the tests of the maintenance lock and of files replaced while in use
// (engine_warehouse_peer, see warehouse_peer.cpp): another workstation or maintenance run, in a
// process of its own. A test target that uses it defines WAREHOUSE_PEER as its path.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

class WarehousePeer {
public:
    explicit WarehousePeer(const QStringList& args, const QString& program = QStringLiteral(WAREHOUSE_PEER))
    {
        process_.start(program, args);
        EXPECT_TRUE(process_.waitForStarted(10000)) << args.join(' ').toStdString();
    }
    ~WarehousePeer() { kill(); }
    WarehousePeer(const WarehousePeer&) = delete;
    WarehousePeer& operator=(const WarehousePeer&) = delete;

    // The next line the peer prints; empty when it ends or says nothing for half a minute.
    QString line()
    {
        while (!process_.canReadLine() && process_.state() == QProcess::Running) process_.waitForReadyRead(30000);
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Lets a peer that holds something go on: it lets go and ends.
    void release()
    {
        process_.write("\n");
        process_.waitForBytesWritten(5000);
    }
    // Its process, for a signal that stops or continues it as a suspended machine would.
    qint64 pid() const { return process_.processId(); }
    // Its exit status once it has ended; -1 when it was killed or did not end.
    int exitStatus()
    {
        process_.waitForFinished(30000);
        return process_.exitStatus() == QProcess::NormalExit && process_.state() == QProcess::NotRunning ? process_.exitCode() : -1;
    }
    // Ends it as a power cut or the task manager would: no clean-up of its own runs.
    void kill()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
};

// What people and tools do to a lock file while programs use it: it is deleted as a stale lock,
// deleted and made again (an empty file of the same name), or replaced by another file renamed
// over it.
struct LockFileFate {
    const char* what;
    std::function<void(const QString& lockFile)> happen;
};

inline const std::vector<LockFileFate>& lockFileFates()
{
    static const std::vector<LockFileFate> fates = {
        {"deleted", [](const QString& f) { EXPECT_TRUE(QFile::remove(f)); }},
        {"deleted and made again",
         [](const QString& f) {
             EXPECT_TRUE(QFile::remove(f));
             QFile again(f);
             EXPECT_TRUE(again.open(QIODevice::WriteOnly));
         }},
        {"replaced by another file",
         [](const QString& f) {
             QFile other(f + QStringLiteral(".uj"));
             EXPECT_TRUE(other.open(QIODevice::WriteOnly));
             other.close();
             EXPECT_EQ(std::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(f).constData()), 0);
         }},
    };
    return fates;
}
