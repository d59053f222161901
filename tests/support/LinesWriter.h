#pragma once
// Another workstation adding receipt lines and removing them again (tests/platform/engine/
// lines_peer.cpp), one step at a time, so that a test makes its changes fall between the pages of
// a read.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

class LinesWriter {
public:
    LinesWriter(const QString& peer, const QString& file)
    {
        process_.start(peer, {file});
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~LinesWriter()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }
    LinesWriter(const LinesWriter&) = delete;
    LinesWriter& operator=(const LinesWriter&) = delete;

    // One step, done and committed by the time it returns.
    void step()
    {
        process_.write("step\n");
        QByteArray answer = process_.readAll();
        while (!answer.endsWith('\n') && process_.waitForReadyRead(30000))
            answer += process_.readAll();
        ASSERT_EQ(answer.trimmed(), "ok");
        ++steps_;
    }
    int steps() const { return steps_; }

private:
    QProcess process_;
    int steps_ = 0;
};
