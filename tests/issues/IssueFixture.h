#pragma once
// A fresh warehouse for the goods-issue tests: articles with a material norm, customers, issue
// lines, and a second workstation as a separate process.
#include "receipts/ReceiptFixture.h"

class IssueFixture : public ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        Module1::KiadottMennyiseg = 0;
        Module1::UtolsoVevo.clear();
        Module1::KivetMegnevezes.clear();
        Module1::KivetCikkszam.clear();
        Module1::KivetMennyEgys.clear();
        Module1::KivetArukod.clear();
        Module1::KivetVtsz.clear();
        Module1::KivetAfa = Module1::KivetNetto = Module1::KivetKeszlet = 0;
        Module1::AnyagnormasAlap = 0;
    }

    // A component of product: need units of it go into one unit of the product.
    static void addComponent(const QString& number, const QString& product, const Value& need, const Value& stock,
                             const Fields& more = {})
    {
        Fields f{{QStringLiteral("KészáruCikkszám"), product}, {QStringLiteral("SzukségesMenny"), need},
                 {QStringLiteral("BeépülöAnyag"), true}};
        f.insert(f.end(), more.begin(), more.end());
        addArticle(number, QStringLiteral("Alkatrész ") + number, stock, f);
    }
    static void addCustomer(const QString& name, const QString& postalCode = QStringLiteral("1111"),
                            const QString& town = QStringLiteral("Budapest"))
    {
        insert("kitarol.mdb", QStringLiteral("Címzett"),
               {{"CimNev", name}, {"CimIrszam", postalCode}, {"CimSzekhely", town}, {"CimCim", QStringLiteral("Fő utca 1.")},
                {"CimAdoszam", "12345678241"}});
    }
    static void addIssue(const Fields& fields) { insert("vixrakt.kmx", "KIVET", fields); }
    // An unstocked issue line of an article, as the hand-off leaves it once the quantity is typed.
    static void addOpenIssue(const QString& article, double quantity, const Fields& more = {})
    {
        Fields f{{"CIKKSZAM", article}, {"MEGNEVEZES", QStringLiteral("Tétel ") + article}, {"MENNYISEG", quantity},
                 {"KIDATUM", Value(QDate(2024, 3, 5))}, {"SZAMLAZVA", "N"}, {"VEVONEV", QStringLiteral("Vevő Kft.")}};
        f.insert(f.end(), more.begin(), more.end());
        addIssue(f);
    }
    static qint64 issueRowid(int index)
    {
        auto rs = db("vixrakt.kmx")->openRecordset("KIVET");
        rs->setAbsolutePosition(index);
        return rs->bookmark().rowid;
    }
    // A value of the issue line at index (table order), as another workstation reads it.
    static Value issueField(int index, const QString& field)
    {
        return stored("vixrakt.kmx", QStringLiteral("select [%1] from KIVET where rowid = ?").arg(field),
                      {Value(std::int64_t(issueRowid(index)))});
    }

    static std::unique_ptr<QProcess> issuePeer(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(ISSUES_PEER), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
};
