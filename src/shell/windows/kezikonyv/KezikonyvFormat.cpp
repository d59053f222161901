/*
 * Turns the manual's section text into a list of blocks, then renders that list as an HTML page or
 * as an RTF document. forrasMappabol joins a folder's .txt files into one string. elemzes splits
 * that string into heading, paragraph and bullet blocks whose text still holds the bold marks.
 * html and rtf walk the blocks in order and resolve the bold marks of each block through darabok.
 */
#include "KezikonyvFormat.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kezikonyv {

std::vector<Blokk> elemzes(const QString& forras)
{
    std::vector<Blokk> out;
    // This is true only right after a paragraph or bullet was pushed, so out.back() below always
    // exists when it is read.
    bool nyitott = false;   // a paragraph or bullet item that the next line continues
    const QStringList sorok = QString(forras).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& nyers : sorok) {
        const QString sor = nyers.trimmed();
        // A blank line closes the open block, and a run of blank lines adds nothing.
        if (sor.isEmpty()) {
            nyitott = false;
            continue;
        }
        // The marks are tested on the untrimmed line, so an indented "# " is plain text. Headings
        // close any open block, so the line after one starts a new paragraph.
        if (nyers.startsWith(QLatin1String("## "))) {
            out.push_back({Blokk::Fajta::Szakasz, sor.mid(3).trimmed()});
            nyitott = false;
        } else if (nyers.startsWith(QLatin1String("# "))) {
            out.push_back({Blokk::Fajta::Fejezet, sor.mid(2).trimmed()});
            nyitott = false;
        } else if (nyers.startsWith(QLatin1String("- "))) {
            out.push_back({Blokk::Fajta::Felsorolas, sor.mid(2).trimmed()});
            nyitott = true;
        } else if (nyitott) {
            out.back().szoveg += u' ' + sor;
        } else {
            out.push_back({Blokk::Fajta::Bekezdes, sor});
            nyitott = true;
        }
    }
    return out;
}

// A file that cannot be opened is skipped and left out of fajlok. The blank line added after each
// file keeps its last block from running on into the next file. A missing folder gives an empty
// string.
QString forrasMappabol(const QString& mappa, QStringList* fajlok)
{
    const QDir dir(mappa);
    QString out;
    for (const QString& nev : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nev));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (fajlok)
            *fajlok << nev;
        out += QString::fromUtf8(f.readAll());
        out += QLatin1String("\n\n");
    }
    return out;
}

namespace {

// Splits a text at its **bold** marks: the odd pieces are bold. An unclosed mark stays as text.
QStringList darabok(const QString& szoveg)
{
    // "a **b** c" splits into "a ", "b" and " c", with the middle piece bold. "a **b" splits into
    // two pieces, an even count, so the last piece is glued back with its "**" into "a **b".
    QStringList d = szoveg.split(QStringLiteral("**"));
    if (d.size() % 2 == 0) {
        const QString utolso = d.takeLast();
        d.last() += QStringLiteral("**") + utolso;
    }
    return d;
}

QString htmlSor(const QString& szoveg)
{
    QString out;
    const QStringList d = darabok(szoveg);
    for (int i = 0; i < d.size(); ++i)
        out += i % 2 ? QStringLiteral("<b>%1</b>").arg(d[i].toHtmlEscaped()) : d[i].toHtmlEscaped();
    return out;
}

// The character of the code page 1250 that readers without Unicode show instead; '?' when none.
QByteArray tartalek(char16_t u)
{
    static const std::pair<char16_t, unsigned char> tabla[] = {
        {u'á', 0xE1}, {u'é', 0xE9}, {u'í', 0xED}, {u'ó', 0xF3}, {u'ö', 0xF6}, {u'ő', 0xF5}, {u'ú', 0xFA},
        {u'ü', 0xFC}, {u'ű', 0xFB}, {u'Á', 0xC1}, {u'É', 0xC9}, {u'Í', 0xCD}, {u'Ó', 0xD3}, {u'Ö', 0xD6},
        {u'Ő', 0xD5}, {u'Ú', 0xDA}, {u'Ü', 0xDC}, {u'Ű', 0xDB}, {u'„', 0x84}, {u'”', 0x94}, {u'–', 0x96},
        {u'©', 0xA9}};
    for (const auto& [c, b] : tabla)
        if (c == u)
            return "\\'" + QByteArray::number(b, 16);
    return "?";
}

QByteArray rtfSzoveg(const QString& szoveg)
{
    QByteArray out;
    for (const QChar c : szoveg) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Unicode, followed by the code-page character for readers that lack it.
            out += "\\u" + QByteArray::number(qint16(u)) + tartalek(u);
        }
    }
    return out;
}

QByteArray rtfSor(const QString& szoveg)
{
    QByteArray out;
    const QStringList d = darabok(szoveg);
    for (int i = 0; i < d.size(); ++i)
        out += i % 2 ? "{\\b " + rtfSzoveg(d[i]) + "}" : rtfSzoveg(d[i]);
    return out;
}

} // namespace

QString html(const std::vector<Blokk>& blokkok)
{
    QString out = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>"
                                 "body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 10pt; }"
                                 "h1 { font-size: 16pt; color: #203060; margin-top: 18px; }"
                                 "h2 { font-size: 12pt; color: #203060; margin-top: 12px; }"
                                 "p { margin-top: 4px; margin-bottom: 4px; }"
                                 "</style></head><body>\n");
    // lista records an open <ul>, which opens before the first bullet of a run and closes before
    // the next non-bullet or at the end. For example, paragraph, bullet, bullet, heading gives
    // <p>, <ul>, two <li>, </ul>, <h1>.
    bool lista = false;
    for (const Blokk& b : blokkok) {
        const bool elem = b.fajta == Blokk::Fajta::Felsorolas;
        if (lista && !elem)
            out += QStringLiteral("</ul>\n");
        if (!lista && elem)
            out += QStringLiteral("<ul>\n");
        lista = elem;
        switch (b.fajta) {
        case Blokk::Fajta::Fejezet: out += QStringLiteral("<h1>%1</h1>\n").arg(htmlSor(b.szoveg)); break;
        case Blokk::Fajta::Szakasz: out += QStringLiteral("<h2>%1</h2>\n").arg(htmlSor(b.szoveg)); break;
        case Blokk::Fajta::Bekezdes: out += QStringLiteral("<p>%1</p>\n").arg(htmlSor(b.szoveg)); break;
        case Blokk::Fajta::Felsorolas: out += QStringLiteral("<li>%1</li>\n").arg(htmlSor(b.szoveg)); break;
        }
    }
    if (lista)
        out += QStringLiteral("</ul>\n");
    out += QStringLiteral("</body></html>\n");
    return out;
}

QByteArray rtf(const std::vector<Blokk>& blokkok)
{
    // \fs counts half points, so \fs20 is 10 pt. Colour entry 1 is the HTML headings' blue. The
    // page is A4 in twips with 1134-twip margins, which is 2 cm.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n"
                     "{\\colortbl;\\red32\\green48\\blue96;}\n"
                     "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n"
                     "\\f0\\fs20\n";
    for (const Blokk& b : blokkok) {
        // Each block is its own group, so its \b and \fs end with it. \fs32 and \fs24 match the 16
        // and 12 pt HTML headings, and \keepn keeps a heading with the paragraph after it.
        switch (b.fajta) {
        case Blokk::Fajta::Fejezet:
            out += "{\\pard\\keepn\\sb360\\sa120\\cf1\\b\\fs32 " + rtfSor(b.szoveg) + "\\par}\n";
            break;
        case Blokk::Fajta::Szakasz:
            out += "{\\pard\\keepn\\sb240\\sa80\\cf1\\b\\fs24 " + rtfSor(b.szoveg) + "\\par}\n";
            break;
        case Blokk::Fajta::Bekezdes: out += "{\\pard\\sa100 " + rtfSor(b.szoveg) + "\\par}\n"; break;
        case Blokk::Fajta::Felsorolas:
            out += "{\\pard\\fi-283\\li567\\sa60 \\bullet\\tab " + rtfSor(b.szoveg) + "\\par}\n";
            break;
        }
    }
    out += "}\n";
    return out;
}

} // namespace kezikonyv
