// A second workstation for the issue tests: a separate process working in the same warehouse.
//   issues_peer norm <folder> <product> <quantity>   appends an issue line of the product and stocks it
//                                                     out with its components; prints OK or SHORT <article>
//   issues_peer make <folder> <product> <quantity>   a manufacturing run; prints OK or SHORT <article>
//   issues_peer number <folder> <times>               appends <times> lines, an issue document for each;
//                                                     prints one number per document
// Then DONE. No step is tried a second time: a refusal (the writers' queue, a row lock) prints FAILED
// and the message, and ends it.
#include "DocumentBook.h"
#include "Errors.h"
#include "IssueBook.h"
#include "Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QThread>
#include <cstdio>

using namespace engine;

namespace {

qint64 appendLine(Recordset& kivet, const QString& article, double quantity)
{
    kivet.addNew();
    kivet.setValue(QStringLiteral("CIKKSZAM"), article);
    kivet.setValue(QStringLiteral("MENNYISEG"), quantity);
    kivet.setValue(QStringLiteral("NETTO"), 1000.0);
    kivet.update();
    return kivet.lastModified().rowid;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    QDir::setCurrent(a[2]);
    try {
        auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
        auto betarol = Database::open(QStringLiteral("betarol.mdb"));
        auto kivet = vixrakt->openRecordset(QStringLiteral("KIVET"));
        if ((a[1] == QLatin1String("norm") || a[1] == QLatin1String("make")) && a.size() >= 5) {
            issues::Stocking s;
            s.quantity = a[4].toDouble();
            s.components = true;
            s.szamlazva = QStringLiteral("N");
            if (a[1] == QLatin1String("norm"))
                s.lineRowid = appendLine(*kivet, a[3], s.quantity);
            const issues::StockOutcome o = a[1] == QLatin1String("norm") ? issues::stockIssueLine(vixrakt, betarol, s)
                                                                          : issues::manufacture(vixrakt, betarol, a[3], s.quantity);
            if (o.result == issues::StockResult::Stocked)
                std::printf("OK\n");
            else if (o.result == issues::StockResult::Short)
                std::printf("SHORT %s\n", o.shortComponent.toUtf8().constData());
            else
                std::printf("FAILED %d\n", int(o.result));
        } else if (a[1] == QLatin1String("number")) {
            const int times = a[3].toInt();
            for (int i = 0; i < times; ++i) {
                const qint64 line = appendLine(*kivet, QStringLiteral("C1"), 1);
                documents::Copy doc;
                doc.megnevezes = QStringLiteral("Peer");
                const qint64 number = documents::issue(*vixrakt, documents::issues(), line, doc);
                std::printf("%lld\n", static_cast<long long>(number));
            }
        } else {
            return 2;
        }
    } catch (const DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::printf("DONE\n");
    return 0;
}
