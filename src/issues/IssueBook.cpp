#include "IssueBook.h"

#include "Module1.h"
#include "ReceiptBook.h"
#include "Recordset.h"

#include <QDate>

namespace issues {

using engine::Value;

QString componentSource()
{
    return QStringLiteral("select * from Cikkszám where KészáruCikkszám = ? and BeépülöAnyag = True");
}

namespace {

// Thrown inside the transaction to roll it back with the outcome to report.
struct Refused {
    StockOutcome outcome;
};

double number(const Value& v)
{
    return Module1::NullSzam(v).asDouble();
}

QString text(const Value& v)
{
    return Funcs::NullSzovegText(v);
}

// A warranty date of the component; an empty one becomes today.
Value dateOrToday(const Value& v)
{
    return v.isDate() ? v : Value(QDate::currentDate());
}

// The stock as a figure: a stock never entered counts as 0.
const QString kStock = QStringLiteral("IIf(IsNull([MENNYISEG]), 0, [MENNYISEG])");


// What the component lines of one run carry besides the component's own figures.
struct ComponentLines {
    engine::Params customer;   // VEVONEV, VEVOIRSZ, VEVOSZEKH, VEVOCIM, VEVOADOSZ
    Value kidatum;
    QString szamlazva;
    bool componentWarranty = true;   // the component's warranty dates; else today's
};

// The components of a product, read inside the caller's transaction, and the check pass: the
// first component whose need for quantity is above its stock stops everything.
std::unique_ptr<engine::Recordset> checkedComponents(engine::Database& betarol, const QString& product, double quantity)
{
    auto components = betarol.openRecordset(componentSource(), {Value(product)});
    if (components->recordCount() == 0)
        throw Refused{{StockResult::NoComponents}};
    for (components->moveFirst(); !components->eof(); components->moveNext()) {
        const double need = number(components->value(QStringLiteral("SzukségesMenny")));
        if (quantity * need > number(components->value(QStringLiteral("MENNYISEG"))))
            throw Refused{{StockResult::Short, text(components->value(QStringLiteral("cikkszám")))}};
    }
    return components;
}

// The write pass: each component's stock goes down by quantity × need, conditional on the stock
// the file holds at this moment, and each gets its stocked issue line. Returns the rowid of the
// last line.
qint64 issueComponents(engine::MultiFileTransaction& t, engine::Database& vixrakt, engine::Database& betarol,
                       engine::Recordset& components, double quantity, const ComponentLines& lines)
{
    qint64 last = 0;
    for (components.moveFirst(); !components.eof(); components.moveNext()) {
        const engine::Recordset& c = components;
        const QString componentNumber = text(c.value(QStringLiteral("cikkszám")));
        const double need = number(c.value(QStringLiteral("SzukségesMenny")));
        const double issued = need * quantity;
        t.lockRow(betarol, QStringLiteral("Cikkszám"), c.bookmark().rowid);
        // Conditional on the stock the file holds at this moment: a component is never overdrawn.
        if (receipts::changeStock(t, betarol, c.bookmark().rowid, componentNumber, -issued,
                                  QStringLiteral("AND %1 >= ?").arg(kStock), {Value(issued)})
            == 0)
            throw Refused{{StockResult::Short, componentNumber}};
        const Value today(QDate::currentDate());
        engine::Params values{Value(text(c.value(QStringLiteral("megnevezés")))),
                              Value(text(c.value(QStringLiteral("ARUKOD")))),
                              Value(text(c.value(QStringLiteral("LiftAzonositó")))),
                              Value(issued),
                              Value(text(c.value(3))),   // mennyiségi egység, by its position
                              Value(number(c.value(QStringLiteral("NETTO")))),
                              Value(number(c.value(QStringLiteral("AFA")))),
                              Value(number(c.value(QStringLiteral("BRUTTO")))),
                              Value(text(c.value(QStringLiteral("Tárhely1")))),
                              Value(text(c.value(QStringLiteral("SZJ"))))};
        values.insert(values.end(), lines.customer.begin(), lines.customer.end());
        values.insert(values.end(),
                      {Value(number(c.value(QStringLiteral("BESZNETTO")))), Value(number(c.value(QStringLiteral("AFA")))),
                       lines.kidatum, Value(number(c.value(QStringLiteral("ARRESSZAZA")))), Value(0.0), Value(lines.szamlazva),
                       Value(componentNumber),
                       lines.componentWarranty ? dateOrToday(c.value(QStringLiteral("GaranciaKezd"))) : today,
                       lines.componentWarranty ? dateOrToday(c.value(QStringLiteral("GARANCIALE"))) : today,
                       Value(number(c.value(QStringLiteral("SzervizIntervallum")))),
                       Value(text(c.value(QStringLiteral("LiftAzonositó")))),
                       Value(text(c.value(QStringLiteral("KészáruCikkszám")))), Value(componentNumber), Value(need),
                       Value(true), Value(true)});
        t.execute(vixrakt,
                  QStringLiteral("INSERT INTO KIVET ([MEGNEVEZES], [ARUKOD], [GKTIPUS], [MENNYISEG], [MENNY_EGYS], [NETTO], "
                                 "[AFA], [BRUTTO], [POLCSZAM], [ITJ], [VEVONEV], [VEVOIRSZ], [VEVOSZEKH], [VEVOCIM], "
                                 "[VEVOADOSZ], [BESZERZAR], [AFABESZ], [KIDATUM], [ARRES], [ENGEDMENY], [SZAMLAZVA], "
                                 "[CIKKSZAM], [GaranciaKezdete], [GaranciaVége], [SzervizIntervallumNap], [LiftAzonosito], "
                                 "[KészáruCikkszám], [Cikkszám], [SzukségesMenny], [BeépülöAnyag], [Készletezve]) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
        last = t.scalar(vixrakt, QStringLiteral("SELECT last_insert_rowid()")).asInt();
    }
    return last;
}

} // namespace

StockOutcome stockIssueLine(const std::shared_ptr<engine::Database>& vixrakt,
                            const std::shared_ptr<engine::Database>& betarol, const Stocking& s)
{
    receipts::checkQuantity(s.quantity, QStringLiteral("Adja meg a kivét mennyiségét!"), QStringLiteral("Kivétel"));
    const Value line = Value(std::int64_t(s.lineRowid));
    try {
        // BEGIN IMMEDIATE on both files: no other workstation changes a stock or a line until this
        // stocking has been written or dropped, so what is read below stays true until commit.
        engine::MultiFileTransaction t({vixrakt, betarol});
        t.lockRow(*vixrakt, QStringLiteral("KIVET"), s.lineRowid);
        auto lineRows = vixrakt->openRecordset(QStringLiteral("select * from KIVET where rowid = ?"), {line},
                                               engine::OpenMode::Snapshot);
        if (lineRows->recordCount() == 0)
            throw Refused{{StockResult::AlreadyStocked}};
        const engine::Recordset& l = *lineRows;
        const QString cikkszam = text(l.value(QStringLiteral("CIKKSZAM")));
        const Value articleRowid =
            t.scalar(*betarol, QStringLiteral("SELECT rowid FROM [Cikkszám] WHERE [cikkszám] = ? ORDER BY rowid"), {Value(cikkszam)});
        if (cikkszam.isEmpty() || articleRowid.isNullOrEmpty())
            throw Refused{{StockResult::ArticleMissing}};

        // The check pass: every component's need against its stock, before anything is written.
        std::unique_ptr<engine::Recordset> components;
        if (s.components)
            components = checkedComponents(*betarol, cikkszam, s.quantity);

        // The line: stocked only once, whatever another workstation did a moment ago.
        QString set = QStringLiteral("[Készletezve] = True, [MENNYISEG] = ?, [SZAMLAZVA] = ?");
        engine::Params params{Value(s.quantity), Value(s.szamlazva)};
        if (s.handedOver) {
            set += QStringLiteral(", [AFA] = ?, [MENNY_EGYS] = ?, [NETTO] = ?, [ARUKOD] = ?, [POLCSZAM] = ?");
            params.insert(params.end(), {s.handedOver->afa, Value(s.handedOver->mennyEgyseg), s.handedOver->netto,
                                         Value(s.handedOver->arukod), Value(s.handedOver->tarhely)});
        }
        params.push_back(line);
        if (t.execute(*vixrakt,
                      QStringLiteral("UPDATE KIVET SET %1 WHERE rowid = ? AND ([Készletezve] = False OR [Készletezve] Is Null)")
                          .arg(set),
                      params)
            == 0)
            throw Refused{{StockResult::AlreadyStocked}};
        t.lockRow(*betarol, QStringLiteral("Cikkszám"), articleRowid.asInt());
        receipts::changeStock(t, *betarol, articleRowid.asInt(), cikkszam, -s.quantity);

        StockOutcome done;
        if (components) {
            // The customer and the date of the issue go onto every component line.
            ComponentLines lines;
            for (const char* f : {"VEVONEV", "VEVOIRSZ", "VEVOSZEKH", "VEVOCIM", "VEVOADOSZ"})
                lines.customer.push_back(Value(text(l.value(QString::fromUtf8(f)))));
            lines.kidatum = Funcs::NullDatum(l.value(QStringLiteral("KIDATUM")));
            lines.szamlazva = QStringLiteral("N");
            done.lastComponentLine = issueComponents(t, *vixrakt, *betarol, *components, s.quantity, lines);
        }
        t.commit();
        return done;
    } catch (const Refused& r) {
        return r.outcome;
    }
}

StockOutcome manufacture(const std::shared_ptr<engine::Database>& vixrakt, const std::shared_ptr<engine::Database>& betarol,
                         const QString& product, double quantity)
{
    receipts::checkQuantity(quantity, QStringLiteral("Nem adott meg mennyiséget a gyártáshoz!"),
                            QStringLiteral("Gyártandó mennyiség"));
    try {
        engine::MultiFileTransaction t({vixrakt, betarol});
        auto productRows = betarol->openRecordset(QStringLiteral("select * from Cikkszám where cikkszám = ?"), {Value(product)});
        if (product.isEmpty() || productRows->recordCount() == 0)
            throw Refused{{StockResult::ArticleMissing}};
        productRows->moveFirst();
        const engine::Recordset& p = *productRows;
        auto components = checkedComponents(*betarol, product, quantity);

        ComponentLines lines;
        lines.customer = {Value(QStringLiteral("GYÁRTÁS")), Value::null(), Value::null(), Value::null(), Value::null()};
        lines.kidatum = Value(QDate::currentDate());
        lines.szamlazva = QStringLiteral("I");
        lines.componentWarranty = false;
        StockOutcome done;
        done.lastComponentLine = issueComponents(t, *vixrakt, *betarol, *components, quantity, lines);

        // The finished product comes in: its stock up by the quantity, and its receipt line.
        t.lockRow(*betarol, QStringLiteral("Cikkszám"), p.bookmark().rowid);
        receipts::changeStock(t, *betarol, p.bookmark().rowid, product, quantity);
        t.execute(*vixrakt,
                  QStringLiteral("INSERT INTO BEVET ([MEGNEVEZES], [ARUKOD], [GKTIPUS], [MENNYISEG], [MENNY_EGYS], [NETTO], [AFA], "
                                 "[BRUTTO], [POLCSZAM], [ITJ], [ELADONEV], [BESZERZAR], [AFABESZ], [BEDATUM], [Cikkszám], "
                                 "[KészáruCikkszám], [SzukségesMenny], [BeépülöAnyag], [Készletezve]) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {Value(text(p.value(QStringLiteral("megnevezés")))), Value(text(p.value(QStringLiteral("ARUKOD")))),
                   Value(text(p.value(QStringLiteral("LiftAzonositó")))), Value(quantity), Value(text(p.value(3))),
                   Value(number(p.value(QStringLiteral("NETTO")))), Value(number(p.value(QStringLiteral("AFA")))),
                   Value(number(p.value(QStringLiteral("BRUTTO")))), Value(text(p.value(QStringLiteral("Tárhely1")))),
                   Value(text(p.value(QStringLiteral("SZJ")))), Value(QStringLiteral("GYÁRTÁS-KÉSZTERMÉK")),
                   Value(number(p.value(QStringLiteral("BESZNETTO")))), Value(number(p.value(QStringLiteral("AFA")))),
                   Value(QDate::currentDate()), Value(product), Value(text(p.value(QStringLiteral("KészáruCikkszám")))),
                   Value(number(p.value(QStringLiteral("SzukségesMenny")))), Value(false), Value(true)});
        t.commit();
        return done;
    } catch (const Refused& r) {
        return r.outcome;
    }
}

} // namespace issues
