#include "Schema.h"

#include <QDate>

namespace data {

using engine::FieldDef;
using engine::FieldType;
using engine::Value;

namespace {

// Widths shared by a field and its copies, so that a copy always holds what its source holds.
constexpr int ArticleNumber = 30;
constexpr int Description = 100;
constexpr int GoodsCode = 8;
constexpr int Unit = 5;
constexpr int TariffNumber = 10;
constexpr int LiftId = 50;
constexpr int StoragePlace = 50;
constexpr int PartnerName = 50;
constexpr int CustomerLineName = 60;  // the issue line's name box takes 60
constexpr int SupplierPostalCode = 7;
constexpr int CustomerPostalCode = 6;
constexpr int Town = 40;
constexpr int Street = 40;
constexpr int TaxNumber = 15;
constexpr int CustomerLineTaxNumber = 25;
constexpr int BankAccount = 25;
constexpr int Phone = 15;
constexpr int CountryCode = 3;
constexpr int InvoiceNumber = 30;
constexpr int Currency = 3;
constexpr int UserCode = 20;
constexpr int VatWarehouseId = 20;
constexpr int Path = 255;
constexpr int LongText = 255;          // Jet's widest text column
constexpr int ShortText = 50;          // a text whose entry box sets no limit

FieldDef field(const char* name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

FieldDef text(const char* name, int width) { return field(name, FieldType::Text, width); }
FieldDef memo(const char* name) { return field(name, FieldType::Memo); }
FieldDef byteNumber(const char* name) { return field(name, FieldType::Byte); }
FieldDef integer(const char* name) { return field(name, FieldType::Integer); }
FieldDef longNumber(const char* name) { return field(name, FieldType::Long); }
FieldDef number(const char* name) { return field(name, FieldType::Double); }
FieldDef date(const char* name) { return field(name, FieldType::DateTime); }
FieldDef counter(const char* name) { return field(name, FieldType::Counter); }

// A yes/no field is never Null, as in the original engine: a row that leaves it out holds
// false, so that "BeépülöAnyag = false" also finds articles whose box was never touched.
FieldDef yesNo(const char* name)
{
    FieldDef f = field(name, FieldType::YesNo);
    f.defaultValue = Value(false);
    return f;
}

// The table with an index on each column named, called "<table>_<column>".
TableDef indexed(TableDef t, std::initializer_list<const char*> columns)
{
    for (const char* c : columns) {
        const QString column = QString::fromUtf8(c);
        t.indexes.push_back({t.name + QLatin1Char('_') + column, {column}});
    }
    return t;
}

// The table with one more index over several columns, called "<table>_<first>_<second>...".
TableDef composite(TableDef t, std::initializer_list<const char*> columns)
{
    QStringList cols;
    for (const char* c : columns)
        cols << QString::fromUtf8(c);
    t.indexes.push_back({t.name + QLatin1Char('_') + cols.join(QLatin1Char('_')), cols});
    return t;
}

// ----------------------------------------------------------------------------------------
// betarol.mdb

TableDef cikkszam()
{
    return {QStringLiteral("Cikkszám"), {
        text("cikkszám", ArticleNumber),             // 0
        text("megnevezés", Description),             // 1
        text("vámtarifaszám", TariffNumber),         // 2
        text("mennyiségi egység", Unit),             // 3
        integer("hiba"),                             // 4  fault flag: 1 flagged, 0 not
        text("tarifális megnevezés", LongText),      // 5  copied from the tariff table's description
        integer("flag"),                             // 6
        number("NettoSuly"),                         // 7
        text("ErzekenyAru", 12),                     // 8
        text("ARUCSOPORT", 8),                       // 9
        number("NETTO"),                             // 10
        number("AFA"),                               // 11
        number("MENNYISEG"),                         // 12 stock on hand
        number("BRUTTO"),                            // 13
        text("GYARISZAM", 30),                       // 14
        date("GARANCIALE"),                          // 15
        number("JOVEDEKADO"),                        // 16
        number("FOGYASZTOA"),                        // 17
        text("GONGYOLEG", 1),                        // 18 I or N
        text("SZJ", TariffNumber),                   // 19
        text("PENZNEM", Currency),                   // 20
        text("TAM", 1),                              // 21
        number("BESZNETTO"),                         // 22
        number("ARRESSZAZA"),                        // 23
        text("MEGJEGYZES", 60),                      // 24
        text("ARUKOD", GoodsCode),                   // 25
        number("BruttoSuly"),                        // 26
        number("KulonosMennyiseg"),                  // 27
        text("KulonosMertekegys", ShortText),        // 28
        date("GaranciaKezd"),                        // 29
        text("Származó", 1),                         // 30 I or N
        text("KulonosMertekegyseg", ShortText),      // 31
        text("Tárhely1", StoragePlace),              // 32
        text("Tárhely2", StoragePlace),              // 33
        text("Tárhely3", StoragePlace),              // 34
        text("GarancialevélSzáma", ShortText),       // 35
        text("FotoPath", Path),                      // 36
        text("VevoNeve", PartnerName),               // 37
        longNumber("VevoRecordID"),                  // 38
        longNumber("SzervizIntervallum"),            // 39 whole days
        text("LiftAzonositó", LiftId),               // 40
        text("KészáruCikkszám", ArticleNumber),      // 41 material norm: the product this goes into
        number("SzukségesMenny"),                    // 42 material norm: quantity per product unit
        yesNo("BeépülöAnyag"),                       // 43 material norm: a built-in component
        // 44 to 56: listed by the receipt window's article grid; nothing reads or writes them.
        number("EgységnyiSúly"),                     // 44
        number("TermékdíjTétel"),                    // 45
        text("TermékdíjKód", 20),                    // 46
        number("KedvezménySzázalék"),                // 47
        yesNo("KVTDMentesség"),                      // 48
        number("MentességMértékeSzázalék"),          // 49
        longNumber("Azonosító"),                     // 50
        text("TermékCsoportAdónemkód", 20),          // 51
        number("TermékdijasSuly"),                   // 52
        text("AdómértékMennyEgys", 10),              // 53
        number("AdómértékFt"),                       // 54
        text("Vonalkód", ShortText),                 // 55
        yesNo("FolyamatosTelj"),                     // 56
        // Used by name only.
        number("KészletÉrtéke"),                     // stock value, BRUTTO × MENNYISEG
        text("LiftNeve", 50),
        text("LiftTipusa", 50),
        text("LiftSzekhely", 50),
        text("LiftCim", 50),
        text("LiftTulajdonos", 50),
        text("LiftOrszag", 2),
        text("LiftIrszam", 4),
        text("GaranciaVanNincs", 1),
        number("Teherbirás"),
        longNumber("MegállókSzáma"),
        longNumber("LiftSzervizintervallumNap"),
        date("LiftNytDatum"),
        date("LiftHasznalatbavetelDatum"),
        date("LiftGaranciaKezdetDatum"),
        date("LiftGaranciaVegeDatum"),
        date("LiftSzervizDatum"),
    }};
}

TableDef vamtarifaszam()
{
    TableDef t{QStringLiteral("Vámtarifaszám"), {
        text("Vámtarifaszám", TariffNumber),         // 0
        date("Érvényesség dátumtól"),                // 1
        date("Érvényesség dátumig"),                 // 2
    }};
    for (int code = 100; code <= 119; ++code)        // 3 to 22: kind codes
        t.fields.push_back(field(QByteArray::number(code).constData(), FieldType::Double));
    t.fields.push_back(longNumber("VamtariafaszámÉrvID"));          // 23
    t.fields.push_back(text("Tarifális megnevezés", LongText));     // 24: read by position
    t.fields.push_back(longNumber("ndx"));                          // 25
    t.fields.push_back(text("me", Unit));                           // 26
    for (int code = 190; code <= 199; ++code)        // 27 to 36
        t.fields.push_back(field(QByteArray::number(code).constData(), FieldType::Double));
    t.fields.push_back(number("170"));                              // 37
    t.fields.push_back(number("171"));                              // 38
    t.fields.push_back(text("KulonosMertekegyseg", 3));             // 39
    return t;
}

// The operator row. The window reaches RaktarFajta, UzNev, UFegysz and Garanciakeret by
// position (0, 1, 13, 16); the others by name.
TableDef bettorzs()
{
    return {QStringLiteral("Bettorzs"), {
        text("RaktarFajta", ShortText),              // 0
        text("UzNev", 50),                           // 1
        text("UzIrszam", 7),                         // 2
        text("UzSzekhely", 40),                      // 3
        text("UzCim", 40),                           // 4
        text("Uztelefon", Phone),                    // 5
        text("UzAdoszam", TaxNumber),                // 6
        text("UzSzamlaszam", BankAccount),           // 7
        text("EUAdoszam", 15),                       // 8
        text("RaktEngSzam", 20),                     // 9
        text("EngVamhivatal", 30),                   // 10
        date("RaktEngErv"),                          // 11
        text("UzemForma", 20),                       // 12
        text("UFegysz", 20),                         // 13
        text("UgyfelAzonosito", 30),                 // 14
        text("NyilvantSorszam", 30),                 // 15
        number("Garanciakeret"),                     // 16 -1: a warehouse without guarantee
        text("BejelentoSzemKod", 12),                // 17
        text("HEngedelySzam", 20),                   // 18
        text("EV49", 30),                            // 19
        text("EngedelyezettExportoriEng", 15),       // 20
        text("UzFax", Phone),                        // 21
        text("UzMobil", Phone),                      // 22
        text("MerovanH", 1),                         // 23
    }};
}

TableDef beraktar()
{
    return {QStringLiteral("beraktar"), {
        text("BerNev", PartnerName),                 // 0
        text("BerIrszam", SupplierPostalCode),       // 1
        text("BerSzekhely", Town),                   // 2
        text("BerCim", Street),                      // 3
        text("BerTelefon", Phone),                   // 4
        text("BerFax", Phone),                       // 5
        text("BerMobil", Phone),                     // 6
        text("BerAdoszam", TaxNumber),               // 7
        text("BerSzamlaszam", BankAccount),          // 8
        longNumber("recordID"),                      // 9
        text("Kapcsolattartó", 50),                  // 10
        text("BerOrszag", CountryCode),              // 11
        text("UgyfelStatus", 1),                     // 12
    }};
}

TableDef orszagjel()
{
    return {QStringLiteral("Orszagjel"), {
        text("Országjel", CountryCode),
        text("Ország", ShortText),
    }};
}

// The weekly customs-authority rates and the daily commercial rates share one layout; the
// rate window reaches the fields by position.
TableDef rateTable(const char* name)
{
    return {QString::fromUtf8(name), {
        integer("DevizaEgység"),                     // 0 read as a 16-bit integer
        text("DevizaNem", Currency),                 // 1
        number("Árfolyam"),                          // 2
        date("Alkalmazás ideje"),                    // 3
        integer("Alkalmazás hete"),                  // 4
        longNumber("Azonositó"),                     // 5
        longNumber("RecordID"),                      // 6
        text("Karbantarto Neve", 25),                // 7
        date("Karbantartás Dátuma"),                 // 8
        date("Karbantartás Ideje"),                  // 9
        integer("AlkalmazasEve"),                    // 10
    }};
}

// ----------------------------------------------------------------------------------------
// kitarol.mdb

TableDef cimzett()
{
    return {QStringLiteral("Címzett"), {
        text("CimNev", PartnerName),                 // 0
        text("CimIrszam", CustomerPostalCode),       // 1
        text("CimSzekhely", Town),                   // 2
        text("CimCim", Street),                      // 3
        text("CimTelefon", Phone),                   // 4
        text("CimFax", Phone),                       // 5
        text("CimMobil", Phone),                     // 6
        text("CimAdoszam", TaxNumber),               // 7
        text("CimSzamlaszam", BankAccount),          // 8
        longNumber("recordID"),                      // 9
        text("Kapcsolattartó", 50),                  // 10
        text("CimOrszag", CountryCode),              // 11
        text("SzamlazasSzekhelye", Town),            // 12
        text("SzamlazasIrszama", CustomerPostalCode),// 13
        text("SzamlazasCime", Street),               // 14
        text("VevoKodja", 20),                       // 15
        text("JOVEDEKENG", 20),                      // 16
        text("ETK_SZAM", 20),                        // 17
    }};
}

// ----------------------------------------------------------------------------------------
// vixrakt.kmx

TableDef bevet()
{
    return {QStringLiteral("BEVET"), {
        text("MEGNEVEZES", Description),             // 0
        text("ARUKOD", GoodsCode),                   // 1
        text("GKTIPUS", LiftId),                     // 2
        number("MENNYISEG"),                         // 3
        text("MENNY_EGYS", Unit),                    // 4
        number("NETTO"),                             // 5
        number("AFA"),                               // 6
        number("BRUTTO"),                            // 7
        text("POLCSZAM", StoragePlace),              // 8
        text("ITJ", TariffNumber),                   // 9
        text("ELADONEV", PartnerName),               // 10
        text("ELADOIRSZ", SupplierPostalCode),       // 11
        text("ELADOSZEKH", Town),                    // 12
        text("ELADOCIM", Street),                    // 13
        text("ELADOADOSZ", TaxNumber),               // 14
        number("BESZERZAR"),                         // 15
        number("OSSZBESZER"),                        // 16
        number("AFABESZ"),                           // 17
        date("BEDATUM"),                             // 18
        text("KészáruCikkszám", ArticleNumber),      // 19
        text("Cikkszám", ArticleNumber),             // 20 manufacturing writes it by position
        number("SzukségesMenny"),                    // 21
        yesNo("BeépülöAnyag"),                       // 22
        yesNo("Készletezve"),                        // 23
        longNumber("BevétBizonylatszám"),            // 24
        // Read by the goods-owner summary and its print and by the storage document; nothing
        // writes them, so they stay empty.
        longNumber("RECORDID"),
        text("RAKTARISZAM", 20),
        text("ELADOEUADOSZAM", 15),
        text("SZAMLASZAM", InvoiceNumber),
        integer("EVSZAM"),
        text("PENZNEM", Currency),
        text("ELADOORSZAG", CountryCode),
        text("BANKSZAMLASZAM", BankAccount),
        text("ELADOVPID", VatWarehouseId),
    }};
}

TableDef kivet()
{
    return {QStringLiteral("KIVET"), {
        text("MEGNEVEZES", Description),             // 0
        text("ARUKOD", GoodsCode),                   // 1
        text("GKTIPUS", LiftId),                     // 2
        number("MENNYISEG"),                         // 3
        text("MENNY_EGYS", Unit),                    // 4
        number("NETTO"),                             // 5
        number("AFA"),                               // 6
        number("BRUTTO"),                            // 7
        text("POLCSZAM", StoragePlace),              // 8
        text("ITJ", TariffNumber),                   // 9
        text("VEVONEV", CustomerLineName),           // 10
        text("VEVOIRSZ", CustomerPostalCode),        // 11
        text("VEVOSZEKH", Town),                     // 12
        text("VEVOCIM", Street),                     // 13
        text("VEVOADOSZ", CustomerLineTaxNumber),    // 14
        number("BESZERZAR"),                         // 15
        number("AFABESZ"),                           // 16
        date("KIDATUM"),                             // 17
        number("ARRES"),                             // 18
        number("ENGEDMENY"),                         // 19
        text("SZAMLAZVA", 1),                        // 20 I invoiced, N not
        text("CIKKSZAM", ArticleNumber),             // 21 written by position
        date("GaranciaKezdete"),                     // 22
        date("GaranciaVége"),                        // 23
        longNumber("SzervizIntervallumNap"),         // 24
        text("LiftAzonosito", LiftId),               // 25
        text("SzámlaSzám", InvoiceNumber),           // 26
        text("KészáruCikkszám", ArticleNumber),      // 27
        text("Cikkszám", ArticleNumber),             // 28 not the same column as CIKKSZAM
        number("SzukségesMenny"),                    // 29
        yesNo("BeépülöAnyag"),                       // 30
        yesNo("Készletezve"),                        // 31
        longNumber("KivétBizonylatszám"),            // 32
        yesNo("Selejt"),                             // 33
        // Read by the storage document and the goods-owner movement print; nothing writes
        // them, so they stay empty.
        date("BEDATUM"),
        text("PENZNEM", Currency),
        text("SZAMLASZAM", InvoiceNumber),
        text("VEVOVPID", VatWarehouseId),
    }};
}

// The receipt and issue documents: a frozen copy of one line under a document number.
TableDef documentTable(bool receipt)
{
    const int partner = receipt ? PartnerName : CustomerLineName;
    const int postal = receipt ? SupplierPostalCode : CustomerPostalCode;
    const int tax = receipt ? TaxNumber : CustomerLineTaxNumber;
    return {receipt ? QStringLiteral("BeveteliBizonylat") : QStringLiteral("KiveteliBizonylat"), {
        counter("Azonosító"),                                        // 0
        longNumber("Sorszám"),                                       // 1
        date("Dátum"),                                               // 2
        date(receipt ? "BevétDátum" : "KivétDátum"),                 // 3
        text(receipt ? "EladóNeve" : "VevöNeve", partner),           // 4
        text(receipt ? "EladóIrszám" : "VevöIrszám", postal),        // 5
        text(receipt ? "EladóSzékhely" : "VevöSzékhely", Town),      // 6
        text(receipt ? "EladóCím" : "VevöCím", Street),              // 7
        text(receipt ? "EladóAdószám" : "VevöAdószám", tax),         // 8
        text("Megnevezés", Description),                             // 9
        text("Árukód", GoodsCode),                                   // 10
        text("Cikkszám", ArticleNumber),                             // 11
        number("Mennyiség"),                                         // 12
        text("MennyEgység", Unit),                                   // 13
        number("BeszerzésiNettóÁr"),                                 // 14
        number("ÖsszesenNettóÁr"),                                   // 15
        text("Devizanem", Currency),                                 // 16
        number("ÁFA"),                                               // 17
        number("BruttóÁr"),                                          // 18
        number("BruttóÖsszesen"),                                    // 19
        text(receipt ? "Bevételezte" : "Kiadta", UserCode),          // 20
    }};
}

TableDef leltar()
{
    FieldDef ts = date("TS");
    ts.defaultToday = true;   // the snapshot insert leaves TS out and relies on this default
    return {QStringLiteral("LELTAR"), {
        text("NEV", Description),
        text("ME", Unit),
        integer("AFA"),
        number("EAR"),
        number("K"),
        ts,
        number("VK"),
        number("ELT"),
        number("ELE"),
        number("ELA"),
    }};
}

TableDef szlaid()
{
    return {QStringLiteral("szlaid"), {
        counter("ID"),
        text("szla", InvoiceNumber),
        text("ec", CustomerLineName),   // a seller's or an addressee's name
    }};
}

// ----------------------------------------------------------------------------------------
// parameter.kmx

TableDef emblemaPath()
{
    return {QStringLiteral("EmblemaPath"), {
        text("EmblemaPath", Path),                   // 0
        byteNumber("Példányszám"),                   // 1
        integer("Tizedes"),                          // 2
        text("DevizaNem", Currency),                 // 3
        text("VixRaktPath", Path),                   // 4
        text("InterfacePath", Path),                 // 5
        text("SorszámKiegészités", 20),              // 6
    }};
}

TableDef valutavalto()
{
    return {QStringLiteral("Valutavalto"), {
        text("Mit", Currency),
        text("Mire", Currency),
    }};
}

// ----------------------------------------------------------------------------------------
// liftek.kmx

TableDef beepuloAnyagok()
{
    return {QStringLiteral("BeepuloAnyagok"), {
        text("LiftAzonosito", LiftId),               // 0
        text("Cikkszám", ArticleNumber),             // 1
        text("Megnevezés", Description),             // 2
        text("MennyiségiEgység", Unit),              // 3
        number("Mennyiség"),                         // 4
        text("SzámlaSzám", InvoiceNumber),           // 5
        date("GaranciaKezdete"),                     // 6
        date("GaranciaVége"),                        // 7
        text("GaranciaVanNincs", 1),                 // 8
        longNumber("SzervizIntervallumNap"),         // 9
        date("HasználatbavételDátum"),               // 10
    }};
}

// ----------------------------------------------------------------------------------------
// regiszt.mdb

// The activity log; writers reach the fields by position.
TableDef regisztralas()
{
    return {QStringLiteral("Regisztrálás"), {
        text("RegFelhKod", UserCode),                // 0
        text("RegFelhNev", 50),                      // 1
        date("RegDatum"),                            // 2
        date("RegIdo"),                              // 3 a time of day
        text("RegTevekenyseg", LongText),            // 4
        memo("RegKonyvtar"),                         // 5 a full path, of any length
        longNumber("RegJogSzint"),                   // 6
        text("RegModul", 50),                        // 7
        integer("RegJelzo"),                         // 8
        text("RegCimke", 20),                        // 9
    }};
}

TableDef szervizParameter()
{
    return {QStringLiteral("SzervizParameter"), {
        number("RaklapSuly"),
    }};
}

std::vector<FileDef> declareFiles()
{
    // The order is the maintenance tool's.
    // The indexes serve the windows' sorted lists (articles by number and description, partners
    // by name, documents by number), the lookups of an article's movement lines by description,
    // article number and document number, and the rate and inventory lookups by week, year and day.
    // The summaries group the movement lines by partner name and description, and the inventory
    // snapshot by description, unit and VAT rate: those indexes also hold the quantity (and the
    // receipt's net price), so that a group's sums are read from the index alone and its first
    // groups come without reading the rest. The stock window counts the articles without stock;
    // the inventory list reads a day's lines in order of description. The invoicing-state view
    // splits the issue lines by their invoiced flag: its first lines of either kind, and the last,
    // come from the flag's index in line order, however few lines of that kind there are.
    const auto rates = [](const char* name) {
        return indexed(rateTable(name), {"Alkalmazás hete", "AlkalmazasEve", "Alkalmazás ideje"});
    };
    return {
        {QString::fromLatin1(BetarolMdb), {indexed(cikkszam(), {"cikkszám", "megnevezés", "KészáruCikkszám", "MENNYISEG"}),
                                           indexed(vamtarifaszam(), {"Vámtarifaszám"}), bettorzs(),
                                           indexed(beraktar(), {"BerNev"}), orszagjel(), rates("Deviza"),
                                           rates("DevizaKeresk")}},
        {QString::fromLatin1(VixraktKmx), {composite(composite(indexed(bevet(), {"MEGNEVEZES", "Cikkszám", "BevétBizonylatszám", "BEDATUM"}),
                                                               {"ELADONEV", "MEGNEVEZES", "MENNYISEG"}),
                                                     {"MEGNEVEZES", "MENNY_EGYS", "AFA", "MENNYISEG", "NETTO"}),
                                           composite(composite(indexed(kivet(), {"MEGNEVEZES", "CIKKSZAM", "Cikkszám", "KivétBizonylatszám", "KIDATUM", "SZAMLAZVA"}),
                                                               {"VEVONEV", "MEGNEVEZES", "MENNYISEG"}),
                                                     {"MEGNEVEZES", "MENNY_EGYS", "AFA", "MENNYISEG"}),
                                           indexed(documentTable(true), {"Sorszám", "EladóNeve"}),
                                           indexed(documentTable(false), {"Sorszám", "VevöNeve"}),
                                           composite(indexed(leltar(), {"TS"}), {"TS", "NEV"}), szlaid()}},
        {QString::fromLatin1(KitarolMdb), {indexed(cimzett(), {"CimNev"})}},
        {QString::fromLatin1(LiftekKmx), {indexed(beepuloAnyagok(), {"LiftAzonosito"})}},
        {QString::fromLatin1(LszamlaMdb), {}},
        {QString::fromLatin1(ParameterKmx), {emblemaPath(), valutavalto()}},
        {QString::fromLatin1(RegisztMdb), {regisztralas(), szervizParameter()}},
    };
}

// Country codes with their Hungarian names: the member states of the European Union, the
// neighbours and the main trading partners.
const char* const Countries[][2] = {
    {"AD", "Andorra"},
    {"AE", "Egyesült Arab Emírségek"},
    {"AL", "Albánia"},
    {"AM", "Örményország"},
    {"AR", "Argentína"},
    {"AT", "Ausztria"},
    {"AU", "Ausztrália"},
    {"AZ", "Azerbajdzsán"},
    {"BA", "Bosznia-Hercegovina"},
    {"BE", "Belgium"},
    {"BG", "Bulgária"},
    {"BR", "Brazília"},
    {"BY", "Fehéroroszország"},
    {"CA", "Kanada"},
    {"CH", "Svájc"},
    {"CL", "Chile"},
    {"CN", "Kína"},
    {"CY", "Ciprus"},
    {"CZ", "Csehország"},
    {"DE", "Németország"},
    {"DK", "Dánia"},
    {"DZ", "Algéria"},
    {"EE", "Észtország"},
    {"EG", "Egyiptom"},
    {"ES", "Spanyolország"},
    {"FI", "Finnország"},
    {"FR", "Franciaország"},
    {"GB", "Egyesült Királyság"},
    {"GE", "Grúzia"},
    {"GR", "Görögország"},
    {"HK", "Hongkong"},
    {"HR", "Horvátország"},
    {"HU", "Magyarország"},
    {"ID", "Indonézia"},
    {"IE", "Írország"},
    {"IL", "Izrael"},
    {"IN", "India"},
    {"IS", "Izland"},
    {"IT", "Olaszország"},
    {"JP", "Japán"},
    {"KR", "Dél-Korea"},
    {"KZ", "Kazahsztán"},
    {"LI", "Liechtenstein"},
    {"LT", "Litvánia"},
    {"LU", "Luxemburg"},
    {"LV", "Lettország"},
    {"MA", "Marokkó"},
    {"MC", "Monaco"},
    {"MD", "Moldova"},
    {"ME", "Montenegró"},
    {"MK", "Észak-Macedónia"},
    {"MT", "Málta"},
    {"MX", "Mexikó"},
    {"MY", "Malajzia"},
    {"NL", "Hollandia"},
    {"NO", "Norvégia"},
    {"NZ", "Új-Zéland"},
    {"PL", "Lengyelország"},
    {"PT", "Portugália"},
    {"RO", "Románia"},
    {"RS", "Szerbia"},
    {"RU", "Oroszország"},
    {"SA", "Szaúd-Arábia"},
    {"SE", "Svédország"},
    {"SG", "Szingapúr"},
    {"SI", "Szlovénia"},
    {"SK", "Szlovákia"},
    {"SM", "San Marino"},
    {"TH", "Thaiföld"},
    {"TN", "Tunézia"},
    {"TR", "Törökország"},
    {"TW", "Tajvan"},
    {"UA", "Ukrajna"},
    {"US", "Amerikai Egyesült Államok"},
    {"VA", "Vatikán"},
    {"VN", "Vietnám"},
    {"ZA", "Dél-afrikai Köztársaság"},
};

std::vector<SeedTable> declareSeeds()
{
    SeedTable countries{QString::fromLatin1(BetarolMdb), QStringLiteral("Orszagjel"), {}};
    for (const auto& c : Countries)
        countries.rows.push_back({{QStringLiteral("Országjel"), Value(c[0])}, {QStringLiteral("Ország"), Value(c[1])}});

    // A Euro pallet weighs about 25 kg; the figure is shown, never computed with.
    SeedTable service{QString::fromLatin1(RegisztMdb), QStringLiteral("SzervizParameter"),
                      {{{QStringLiteral("RaklapSuly"), Value(25.0)}}}};

    // The operator window works on one existing row, so a new warehouse starts with one: a
    // normal (not simplified) operation with no guarantee lodged yet. The firm's name is not
    // typed in the window; it is filled in when the warehouse is installed.
    SeedTable operatorRow{QString::fromLatin1(BetarolMdb), QStringLiteral("Bettorzs"),
                          {{{QStringLiteral("UzemForma"), Value("normál")},
                            {QStringLiteral("UFegysz"), Value(" ")},
                            {QStringLiteral("Garanciakeret"), Value(0.0)},
                            {QStringLiteral("MerovanH"), Value("N")}}}};

    return {countries, operatorRow, service};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

int TableDef::columnIndex(const QString& column) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (sameName(fields[i].name, column))
            return int(i);
    return -1;
}

const FieldDef* TableDef::field(const QString& column) const
{
    const int i = columnIndex(column);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const auto& f : fields)
        names << f.name;
    return names;
}

const TableDef* FileDef::table(const QString& tableName) const
{
    for (const auto& t : tables)
        if (sameName(t.name, tableName))
            return &t;
    return nullptr;
}

const std::vector<FileDef>& files()
{
    static const std::vector<FileDef> all = declareFiles();
    return all;
}

const FileDef* file(const QString& fileName)
{
    for (const auto& f : files())
        if (sameName(f.name, fileName))
            return &f;
    return nullptr;
}

const TableDef* table(const QString& fileName, const QString& tableName)
{
    const FileDef* f = file(fileName);
    return f ? f->table(tableName) : nullptr;
}

QString fileOfTable(const QString& tableName)
{
    for (const auto& f : files())
        if (f.table(tableName))
            return f.name;
    return {};
}

const std::vector<SeedTable>& seedRows()
{
    static const std::vector<SeedTable> all = declareSeeds();
    return all;
}

} // namespace data
