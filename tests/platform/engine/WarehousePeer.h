#pragma once
// The peer program of the tests of the maintenance lock and of files replaced while in use
// (engine_warehouse_peer, see warehouse_peer.cpp): another workstation or maintenance run, in a
// process of its own. A test target that uses it defines WAREHOUSE_PEER as its path.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

class WarehousePeer {
public:
    explicit WarehousePeer(const QStringList& args)
    {
        process_.start(QStringLiteral(WAREHOUSE_PEER), args);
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
