// A second workstation for the receipt tests: a separate process working in the same warehouse.
//   receipts_peer stock <folder> <article> <times> <quantity>   appends and stocks <times> lines (0: until a
//                                                               line arrives on its input)
//   receipts_peer number <folder> <times>                       appends <times> lines, a document for each
// Prints one number per issued document, then DONE. No step is tried a second time: a refusal (the
// writers' queue, a row lock) prints FAILED and the message, and ends it. The options of its
// writers' queue (QueueOptions.h) may come anywhere among the arguments.
#include "Errors.h"
#include "Recordset.h"
#include "ReceiptBook.h"
#include "support/QueueOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QThread>
#include <cstdio>
#include <functional>
#include <poll.h>

using namespace engine;

namespace {

qint64 appendLine(Recordset& bevet, const QString& article, double quantity)
{
    bevet.addNew();
    bevet.setValue(QStringLiteral("Cikkszám"), article);
    bevet.setValue(QStringLiteral("MENNYISEG"), quantity);
    bevet.setValue(QStringLiteral("BESZERZAR"), 1000.0);
    bevet.update();
    return bevet.lastModified().rowid;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    QStringList a = app.arguments();
    takeQueueOptions(a);
    if (a.size() < 4)
        return 2;
    QDir::setCurrent(a[2]);
    try {
        auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
        auto betarol = Database::open(QStringLiteral("betarol.mdb"));
        auto bevet = vixrakt->openRecordset(QStringLiteral("BEVET"));
        if (a[1] == QLatin1String("stock") && a.size() >= 6) {
            auto cikk = betarol->openRecordset(QStringLiteral("Cikkszám"));
            if (!cikk->findFirst({{QStringLiteral("cikkszám"), Compare::Equal, Value(a[3])}})) {
                std::printf("FAILED no article %s\n", a[3].toUtf8().constData());
                return 3;
            }
            const qint64 articleRowid = cikk->bookmark().rowid;
            const int times = a[4].toInt();
            const double quantity = a[5].toDouble();
            const auto told = [] {
                struct pollfd in {0, POLLIN, 0};
                return ::poll(&in, 1, 0) > 0;
            };
            for (int i = 0; times > 0 ? i < times : !told(); ++i) {
                const qint64 line = appendLine(*bevet, a[3], quantity);
                const auto result = receipts::stockReceiptLine(vixrakt, betarol, line, articleRowid, a[3], quantity);
                if (result != receipts::StockResult::Stocked) {
                    std::printf("FAILED not stocked\n");
                    return 1;
                }
            }
        } else if (a[1] == QLatin1String("number")) {
            const int times = a[3].toInt();
            for (int i = 0; i < times; ++i) {
                const qint64 line = appendLine(*bevet, QStringLiteral("C1"), 1);
                receipts::ReceiptDocument doc;
                doc.megnevezes = QStringLiteral("Peer");
                const qint64 number = receipts::issueReceiptDocument(*vixrakt, line, doc);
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
