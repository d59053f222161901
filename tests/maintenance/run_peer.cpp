// A maintenance run in a process of its own that says every step it reaches, so that a test can
// kill it at a step, as a power cut or the task manager would:
//   maintenance_run_peer <warehouse folder> <template folder>
// prints START once the run holds the warehouse, FILE <entry> as each file begins, TABLE <name>
// as each table's copy begins and END <outcome> when the run has ended; then it keeps the process
// until a line arrives on its input. A failure question is answered No.
#include "AdatbazisFrissito.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString& what)
{
    std::printf("%s\n", what.toUtf8().constData());
    std::fflush(stdout);
}

class Steps : public maintenance::Nezet {
public:
    void futasIndul(int) override { say(QStringLiteral("START")); }
    void fajlIndul(const QString& entry) override { say(QStringLiteral("FILE ") + entry); }
    void tablaIndul(const QString& table) override { say(QStringLiteral("TABLE ") + table); }
    bool kerdes(const maintenance::LepesHiba& failure) override
    {
        say(QStringLiteral("QUESTION ") + failure.leiras);
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) return 2;
    Steps steps;
    maintenance::AdatbazisFrissito run(a[1], a[2], steps);
    const maintenance::Jelentes report = run.futtat(maintenance::AdatbazisFrissito::fajlLista(), QDateTime::currentDateTime());
    say(QStringLiteral("END %1").arg(int(report.kimenet)));
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
