/*
 * Builds the empty template files of every warehouse database and fills a new warehouse folder
 * with a sample firm's data. createDatabaseFile turns one FileDef into a file inside a single
 * transaction. buildTemplates writes the whole set into a temporary folder beside the old
 * templates and only then replaces them one by one. buildSampleWarehouse copies a complete
 * template set into a folder with no warehouse files, then addSampleRows writes the sample
 * operator, articles, tariffs, suppliers, customers and stock movements into three of the copied
 * files. The sample arrays refer to each other by position, and article stock is derived from
 * receipts minus issues, so they must change together.
 */
#include "Templates.h"

#include "Database.h"
#include "Errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>

namespace data {

using engine::DbError;
using engine::ErrorKind;
using engine::Value;

namespace {

// Square brackets let names with spaces or accented letters, such as "mennyiségi egység", pass as
// one identifier.
QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Names only the columns the row lists, so the order of pairs in a SeedRow need not follow the
// table's column order. Each value is bound to a ? placeholder in the same order as its column, so
// no value text is spliced into the statement.
void insertRow(engine::Database& db, const QString& table, const SeedRow& row)
{
    QStringList columns;
    QStringList marks;
    engine::Params params;
    for (const auto& [column, value] : row) {
        columns << bracketed(column);
        marks << QStringLiteral("?");
        params.push_back(value);
    }
    db.execute(QStringLiteral("INSERT INTO ") + bracketed(table) + QStringLiteral(" (") + columns.join(u',')
                   + QStringLiteral(") VALUES (") + marks.join(u',') + QLatin1Char(')'),
               params);
}

// The statement has no WHERE clause, so every row of the table gets the listed values. It is used
// below for Bettorzs, and on an empty table it changes nothing.
void updateAllRows(engine::Database& db, const QString& table, const SeedRow& row)
{
    QStringList assignments;
    engine::Params params;
    for (const auto& [column, value] : row) {
        assignments << bracketed(column) + QStringLiteral(" = ?");
        params.push_back(value);
    }
    db.execute(QStringLiteral("UPDATE ") + bracketed(table) + QStringLiteral(" SET ") + assignments.join(u','),
               params);
}

// A database file and what the engine or the system keeps beside it while it is in use.
void removeDatabaseFile(const QString& path)
{
    // The empty suffix comes first, so the database itself goes before its -journal, -wal and -shm
    // side files. An absent file is skipped, while one that exists but cannot be removed stops
    // everything with an Io error.
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString p = path + suffix;
        if (QFileInfo::exists(p) && !QFile::remove(p))
            throw DbError(ErrorKind::Io, QStringLiteral("A fájl nem törölhető: %1").arg(QDir::toNativeSeparators(p)));
    }
}

// Rounds to two decimals; std::round sends halves away from zero.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// ----------------------------------------------------------------------------------------
// The sample warehouse: a firm that builds passenger lifts from stocked components.

struct SampleArticle {
    const char* number;
    const char* description;
    const char* unit;
    const char* tariff;
    const char* goodsCode;
    const char* place;
    double purchase;   // net purchase unit price
    double stock;
    double perLift;    // quantity in one lift; 0 for the lift itself
    int supplier;      // index into SampleSuppliers
};

// Article number of the finished lift. Every component article and every receipt line names it as
// its product.
constexpr char LiftNumber[] = "SZF-630";
constexpr double Vat = 27.0;

// Issues refers to these rows by position, so reordering them changes which component each issue
// takes and which stock is reduced.
const SampleArticle Components[] = {
    {"HM-5500", "Hajtómotor 5,5 kW", "db", "8501522000", "HM5500", "A-01", 1250000, 3, 1, 2},
    {"FK-630", "Felvonófülke 630 kg, 8 személyes", "db", "8431310000", "FK630", "C-01", 1900000, 2, 1, 1},
    {"AA-800", "Aknaajtó 800 mm, automata", "db", "8431310000", "AA800", "C-02", 210000, 20, 8, 1},
    {"VS-T89", "Vezetősín T89", "m", "8431310000", "VST89", "B-01", 9500, 150, 48, 0},
    {"TK-8", "Tartókötél 8 mm", "m", "8431310000", "TK8", "B-02", 1100, 300, 120, 0},
    {"VZ-8", "Felvonóvezérlés 8 megállóhoz", "db", "8431310000", "VZ8", "A-02", 780000, 2, 1, 2},
    {"ES-630", "Ellensúlykeret töltősúlyokkal", "db", "8431310000", "ES630", "B-03", 320000, 2, 1, 0},
};

struct SamplePartner {
    const char* name;
    const char* postalCode;
    const char* town;
    const char* street;
    const char* phone;
    const char* taxNumber;
    const char* bankAccount;
    const char* contact;
    const char* country;
};

// Order matters: receiptRow picks a supplier by a component's supplier index, and supplierRow gets
// ids 1, 2, 3 in this order as recordID.
const SamplePartner Suppliers[] = {
    {"Acélsín Kereskedelmi Kft.", "2040", "Budaörs", "Ipari park 4.", "0623456789", "23456789213",
     "117730161234567800000000", "Kovács Péter", "HU"},
    {"Felvonótechnika Zrt.", "6000", "Kecskemét", "Szent István krt. 20.", "0676123456", "14567890203",
     "104020241234567800000000", "Nagy Anna", "HU"},
    {"Antriebstechnik Schmid GmbH", "80331", "München", "Industriestraße 7", "4989123456", "129876543",
     "89370400440532013000", "Hans Schmid", "DE"},
};

// Issues reach these by position, and addSampleRows numbers them from 1 in this order, so the
// second one becomes recordID 2 with customer code V002.
const SamplePartner Customers[] = {
    {"Napfény Lakásszövetkezet", "1134", "Budapest", "Váci út 45.", "0613501234", "18123456241",
     "116000061234567800000000", "Szabó Éva", "HU"},
    {"Városi Kórház Nonprofit Kft.", "9021", "Győr", "Kórház tér 1.", "0696412345", "20123456208",
     "120100111234567800000000", "Tóth Gábor", "HU"},
    {"Dunaparti Irodaház Kft.", "1095", "Budapest", "Soroksári út 30.", "0612151234", "25123456243",
     "107000241234567800000000", "Kiss Zoltán", "HU"},
};

// Pairs of tariff number and description. articleRow copies the description of a matching number,
// and addSampleRows writes each pair into Vámtarifaszám.
const char* const Tariffs[][2] = {
    {"8428102000", "Felvonók és szkipek, elektromos működtetésű"},
    {"8431310000", "Felvonók, szkipek vagy mozgólépcsők részei"},
    {"8501522000", "Többfázisú váltakozó áramú motor, 750 W-ot meghaladó, de legfeljebb 7,5 kW teljesítményű"},
};

// Net is the purchase price raised by margin percent, and gross adds the VAT to the rounded net.
// For HM-5500 at margin 30: 1250000 × 1.3 = 1625000 net, and 1625000 × 1.27 = 2063750 gross. An
// empty product marks the finished article itself.
SeedRow articleRow(const SampleArticle& a, double margin, const QString& product)
{
    const double net = round2(a.purchase * (1.0 + margin / 100.0));
    SeedRow row{
        {QStringLiteral("cikkszám"), Value(a.number)},
        {QStringLiteral("megnevezés"), Value(a.description)},
        {QStringLiteral("vámtarifaszám"), Value(a.tariff)},
        {QStringLiteral("mennyiségi egység"), Value(a.unit)},
        {QStringLiteral("hiba"), Value(0)},
        {QStringLiteral("NETTO"), Value(net)},
        {QStringLiteral("AFA"), Value(Vat)},
        {QStringLiteral("MENNYISEG"), Value(a.stock)},
        {QStringLiteral("BRUTTO"), Value(round2(net * (1.0 + Vat / 100.0)))},
        {QStringLiteral("SZJ"), Value(a.tariff)},
        {QStringLiteral("PENZNEM"), Value("HUF")},
        {QStringLiteral("BESZNETTO"), Value(a.purchase)},
        {QStringLiteral("ARRESSZAZA"), Value(margin)},
        {QStringLiteral("ARUKOD"), Value(a.goodsCode)},
        {QStringLiteral("GONGYOLEG"), Value("N")},
        {QStringLiteral("Származó"), Value("I")},
        {QStringLiteral("Tárhely1"), Value(a.place)},
        {QStringLiteral("BeépülöAnyag"), Value(!product.isEmpty())},
    };
    // The tariff description is added only when the article's tariff appears in Tariffs. With no
    // match, the column is left out of the insert.
    for (const auto& t : Tariffs)
        if (qstrcmp(t[0], a.tariff) == 0)
            row.push_back({QStringLiteral("tarifális megnevezés"), Value(t[1])});
    // A component records its product and the quantity one lift needs, and is flagged as built-in
    // material. The finished article instead gets a service interval of 90 and the flag false.
    if (!product.isEmpty()) {
        row.push_back({QStringLiteral("KészáruCikkszám"), Value(product)});
        row.push_back({QStringLiteral("SzukségesMenny"), Value(a.perLift)});
    } else {
        row.push_back({QStringLiteral("SzervizIntervallum"), Value(90)});
    }
    return row;
}

// recordID comes from the caller's running counter, not from the database.
SeedRow supplierRow(const SamplePartner& p, int id)
{
    return {
        {QStringLiteral("BerNev"), Value(p.name)},
        {QStringLiteral("BerIrszam"), Value(p.postalCode)},
        {QStringLiteral("BerSzekhely"), Value(p.town)},
        {QStringLiteral("BerCim"), Value(p.street)},
        {QStringLiteral("BerTelefon"), Value(p.phone)},
        {QStringLiteral("BerAdoszam"), Value(p.taxNumber)},
        {QStringLiteral("BerSzamlaszam"), Value(p.bankAccount)},
        {QStringLiteral("recordID"), Value(id)},
        {QStringLiteral("Kapcsolattartó"), Value(p.contact)},
        {QStringLiteral("BerOrszag"), Value(p.country)},
        {QStringLiteral("UgyfelStatus"), Value("1")},
    };
}

// Copies the address into the invoicing columns too. The customer code is the id padded to three
// digits, e.g. id 1 gives V001.
SeedRow customerRow(const SamplePartner& p, int id)
{
    return {
        {QStringLiteral("CimNev"), Value(p.name)},
        {QStringLiteral("CimIrszam"), Value(p.postalCode)},
        {QStringLiteral("CimSzekhely"), Value(p.town)},
        {QStringLiteral("CimCim"), Value(p.street)},
        {QStringLiteral("CimTelefon"), Value(p.phone)},
        {QStringLiteral("CimAdoszam"), Value(p.taxNumber)},
        {QStringLiteral("CimSzamlaszam"), Value(p.bankAccount)},
        {QStringLiteral("recordID"), Value(id)},
        {QStringLiteral("Kapcsolattartó"), Value(p.contact)},
        {QStringLiteral("CimOrszag"), Value(p.country)},
        {QStringLiteral("SzamlazasSzekhelye"), Value(p.town)},
        {QStringLiteral("SzamlazasIrszama"), Value(p.postalCode)},
        {QStringLiteral("SzamlazasCime"), Value(p.street)},
        {QStringLiteral("VevoKodja"), Value(QStringLiteral("V%1").arg(id, 3, 10, QLatin1Char('0')))},
    };
}

// The stocked receipt line that brought a component's stock in, so that the stock queries
// and the inventory count agree with the article table.
SeedRow receiptRow(const SampleArticle& a, const QDate& day)
{
    // The supplier comes from the component's index into Suppliers. MENNYISEG is the full quantity
    // received, before any issue, while the article row carries what is left.
    const SamplePartner& s = Suppliers[a.supplier];
    // Uses the same 30 percent margin that addSampleRows gives the component articles, so the
    // line's net price agrees with the article table; e.g. VS-T89 at 9500 gives 12350.
    const double net = round2(a.purchase * 1.3);
    return {
        {QStringLiteral("MEGNEVEZES"), Value(a.description)},
        {QStringLiteral("ARUKOD"), Value(a.goodsCode)},
        {QStringLiteral("MENNYISEG"), Value(a.stock)},
        {QStringLiteral("MENNY_EGYS"), Value(a.unit)},
        {QStringLiteral("NETTO"), Value(net)},
        {QStringLiteral("AFA"), Value(Vat)},
        {QStringLiteral("POLCSZAM"), Value(a.place)},
        {QStringLiteral("ITJ"), Value(a.tariff)},
        {QStringLiteral("ELADONEV"), Value(s.name)},
        {QStringLiteral("ELADOIRSZ"), Value(QString::fromUtf8(s.postalCode).left(4))},
        {QStringLiteral("ELADOSZEKH"), Value(s.town)},
        {QStringLiteral("ELADOCIM"), Value(s.street)},
        {QStringLiteral("ELADOADOSZ"), Value(s.taxNumber)},
        {QStringLiteral("BESZERZAR"), Value(a.purchase)},
        {QStringLiteral("AFABESZ"), Value(Vat)},
        {QStringLiteral("BEDATUM"), Value(day)},
        {QStringLiteral("KészáruCikkszám"), Value(LiftNumber)},
        {QStringLiteral("Cikkszám"), Value(a.number)},
        {QStringLiteral("SzukségesMenny"), Value(a.perLift)},
        {QStringLiteral("BeépülöAnyag"), Value(true)},
        {QStringLiteral("Készletezve"), Value(true)},
    };
}

// Components issued to customers from the stock that the receipts brought in.
struct SampleIssue {
    int component;   // index into Components
    double quantity;
    int customer;    // index into Customers
};
// Each entry is component index, quantity, customer index: two AA-800 doors to the first customer,
// 20 of TK-8 to the second and 6 of VS-T89 to the third.
const SampleIssue Issues[] = {{2, 2, 0}, {4, 20, 1}, {3, 6, 2}};

// Sums the issued quantities of one article number over Issues; e.g. AA-800 gives 2, and an
// article never issued gives 0.
double issuedOf(const char* number)
{
    double sum = 0;
    for (const auto& i : Issues)
        if (QString::fromLatin1(Components[i.component].number) == QString::fromLatin1(number))
            sum += i.quantity;
    return sum;
}

// A stocked issue line of a component to a customer.
SeedRow issueRow(const SampleIssue& i, const QDate& day)
{
    // Prices follow receiptRow's derivation; the line carries no discount and is marked as not
    // invoiced.
    const SampleArticle& a = Components[i.component];
    const SamplePartner& c = Customers[i.customer];
    return {
        {QStringLiteral("MEGNEVEZES"), Value(a.description)},
        {QStringLiteral("ARUKOD"), Value(a.goodsCode)},
        {QStringLiteral("MENNYISEG"), Value(i.quantity)},
        {QStringLiteral("MENNY_EGYS"), Value(a.unit)},
        {QStringLiteral("NETTO"), Value(round2(a.purchase * 1.3))},
        {QStringLiteral("AFA"), Value(Vat)},
        {QStringLiteral("POLCSZAM"), Value(a.place)},
        {QStringLiteral("ITJ"), Value(a.tariff)},
        {QStringLiteral("VEVONEV"), Value(c.name)},
        {QStringLiteral("VEVOIRSZ"), Value(QString::fromUtf8(c.postalCode).left(4))},
        {QStringLiteral("VEVOSZEKH"), Value(c.town)},
        {QStringLiteral("VEVOCIM"), Value(c.street)},
        {QStringLiteral("VEVOADOSZ"), Value(c.taxNumber)},
        {QStringLiteral("BESZERZAR"), Value(a.purchase)},
        {QStringLiteral("AFABESZ"), Value(Vat)},
        {QStringLiteral("KIDATUM"), Value(day)},
        {QStringLiteral("ENGEDMENY"), Value(0.0)},
        {QStringLiteral("SZAMLAZVA"), Value("N")},
        {QStringLiteral("CIKKSZAM"), Value(a.number)},
        {QStringLiteral("Készletezve"), Value(true)},
    };
}

void addSampleRows(const QString& folder)
{
    const auto path = [&](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };

    // The lift's purchase price is the cost of its components: 1250000 + 1900000 + 8 × 210000 + 48
    // × 9500 + 120 × 1100 + 780000 + 320000 = 6518000. At margin 50 that gives 9777000 net and
    // 12416790 gross.
    double liftCost = 0;
    for (const auto& c : Components)
        liftCost += c.purchase * c.perLift;
    // The lift has no stock and no per-lift quantity. Its supplier index 0 is never read, since
    // only components get receipt lines.
    const SampleArticle lift{LiftNumber, "Személyfelvonó 630 kg, 8 megálló", "db", "8428102000", "SZF630", "K-01",
                             liftCost, 0, 0, 0};

    {
        // Each of the three files is opened in its own block and filled in its own transaction, so
        // they are not written as one unit.
        auto db = engine::Database::open(path(BetarolMdb));
        db->transaction([&] {
            // Fills in the operator and warehouse licence columns on whatever record the copied
            // template's Bettorzs holds.
            updateAllRows(*db, QStringLiteral("Bettorzs"), {
                {QStringLiteral("RaktarFajta"), Value("magánvámraktár")},
                {QStringLiteral("UzNev"), Value("Minta Felvonógyártó Kft.")},
                {QStringLiteral("UzIrszam"), Value("1117")},
                {QStringLiteral("UzSzekhely"), Value("Budapest")},
                {QStringLiteral("UzCim"), Value("Fehérvári út 84.")},
                {QStringLiteral("Uztelefon"), Value("0613812345")},
                {QStringLiteral("UzAdoszam"), Value("12345678243")},
                {QStringLiteral("UzSzamlaszam"), Value("117080011234567800000000")},
                {QStringLiteral("EUAdoszam"), Value("HU12345678")},
                {QStringLiteral("RaktEngSzam"), Value("VR-001/2013")},
                {QStringLiteral("EngVamhivatal"), Value("Dél-budapesti Vámhivatal")},
                {QStringLiteral("RaktEngErv"), Value(QDate(2020, 12, 31))},
            });
            insertRow(*db, QStringLiteral("Cikkszám"), articleRow(lift, 50.0, QString()));
            for (const auto& c : Components) {
                // The article keeps the received stock minus what Issues took; e.g. AA-800 has 20
                // received and 2 issued, so 18 are left. This keeps the article table in step with
                // the BEVET and KIVET lines written below.
                SampleArticle left = c;
                left.stock -= issuedOf(c.number);
                insertRow(*db, QStringLiteral("Cikkszám"), articleRow(left, 30.0, QString::fromLatin1(LiftNumber)));
            }
            for (const auto& t : Tariffs)
                insertRow(*db, QStringLiteral("Vámtarifaszám"),
                          {{QStringLiteral("Vámtarifaszám"), Value(t[0])},
                           {QStringLiteral("Tarifális megnevezés"), Value(t[1])}});
            // Ids start at 1 and follow the array order. Customers count again from 1 in their own
            // file.
            int id = 0;
            for (const auto& s : Suppliers)
                insertRow(*db, QStringLiteral("beraktar"), supplierRow(s, ++id));
        });
    }
    {
        auto db = engine::Database::open(path(KitarolMdb));
        db->transaction([&] {
            int id = 0;
            for (const auto& c : Customers)
                insertRow(*db, QStringLiteral("Címzett"), customerRow(c, ++id));
        });
    }
    {
        auto db = engine::Database::open(path(VixraktKmx));
        // Receipts are dated a week before today and issues three days after them, so every issue
        // follows the receipt that brought its stock.
        const QDate day = QDate::currentDate().addDays(-7);
        db->transaction([&] {
            for (const auto& c : Components)
                insertRow(*db, QStringLiteral("BEVET"), receiptRow(c, day));
            for (const auto& i : Issues)
                insertRow(*db, QStringLiteral("KIVET"), issueRow(i, day.addDays(3)));
        });
    }
}

} // namespace

// Creates a new file and, in one transaction, each table in declaration order, each followed by
// its indexes. Seed rows are added only when withSeedRows is set, and only from entries whose file
// name matches this file's, letter case ignored.
void createDatabaseFile(const FileDef& def, const QString& path, bool withSeedRows)
{
    auto db = engine::Database::create(path);
    db->transaction([&] {
        for (const auto& t : def.tables) {
            db->createTable(t.name, t.fields);
            for (const auto& ix : t.indexes)
                db->createIndex(ix.name, t.name, ix.columns);
        }
        if (!withSeedRows)
            return;
        for (const auto& seed : seedRows()) {
            if (seed.file.compare(def.name, Qt::CaseInsensitive) != 0)
                continue;
            for (const auto& row : seed.rows)
                insertRow(*db, seed.table, row);
        }
    });
}

void buildTemplates(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw DbError(ErrorKind::Io, QStringLiteral("A mappa nem hozható létre: %1").arg(QDir::toNativeSeparators(folder)));

    // Written beside the old templates first, so that a failure leaves the old set whole.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".sablon-XXXXXX")));
    // The temporary folder sits inside the target folder, and QTemporaryDir deletes it and
    // anything left in it when work goes out of scope.
    if (!work.isValid())
        throw DbError(ErrorKind::Io, QStringLiteral("Átmeneti mappa nem hozható létre: %1").arg(work.errorString()));

    // Every file is built before any old template is touched.
    for (const auto& f : files())
        createDatabaseFile(f, work.filePath(f.name));

    for (const auto& f : files()) {
        const QString target = QDir(folder).filePath(f.name);
        // QFile::rename will not overwrite an existing file, so the old template and its side
        // files are removed first.
        removeDatabaseFile(target);
        if (!QFile::rename(work.filePath(f.name), target))
            throw DbError(ErrorKind::Io, QStringLiteral("A fájl nem írható: %1").arg(QDir::toNativeSeparators(target)));
    }
}

// True as soon as any one of the files exists, lszamla.mdb included. An empty or missing folder
// gives false.
bool holdsWarehouseFiles(const QString& folder)
{
    for (const auto& f : files())
        if (QFileInfo::exists(QDir(folder).filePath(f.name)))
            return true;
    return false;
}

void buildSampleWarehouse(const QString& folder, const QString& templatesFolder)
{
    // A folder that already holds any warehouse file is refused, so existing data is never
    // overwritten.
    if (holdsWarehouseFiles(folder))
        throw DbError(ErrorKind::Io,
                      QStringLiteral("A mappában már van adatbázis, nem írom felül: %1").arg(QDir::toNativeSeparators(folder)));
    // Every template is checked before the folder is created or anything is copied, so a missing
    // template leaves the disk as it was.
    for (const auto& f : files())
        if (!QFileInfo::exists(QDir(templatesFolder).filePath(f.name)))
            throw DbError(ErrorKind::NotFound, QStringLiteral("Hiányzó sablon: %1")
                                                   .arg(QDir::toNativeSeparators(QDir(templatesFolder).filePath(f.name))));
    if (!QDir().mkpath(folder))
        throw DbError(ErrorKind::Io, QStringLiteral("A mappa nem hozható létre: %1").arg(QDir::toNativeSeparators(folder)));

    for (const auto& f : files()) {
        const QString target = QDir(folder).filePath(f.name);
        // QFile::copy will not overwrite. The check at the top has already made sure the targets
        // do not exist.
        if (!QFile::copy(QDir(templatesFolder).filePath(f.name), target))
            throw DbError(ErrorKind::Io, QStringLiteral("A sablon nem másolható: %1").arg(QDir::toNativeSeparators(target)));
        // A copy keeps the template's permissions; a warehouse must be writable.
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    }
    // Sample rows go in only after every file is in place. They fill betarol.mdb, kitarol.mdb and
    // vixrakt.kmx.
    addSampleRows(folder);
}

} // namespace data
