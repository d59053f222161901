#pragma once
// The user manual's sources and what is made of them.
//
// The manual is written as section files (UTF-8 text) that are read in name order. A line that
// starts with "# " is a chapter heading, "## " a section heading, "- " a bullet item (lines that
// follow it without a blank line continue the item); a blank line ends a paragraph; **text** is
// bold. From them come the rich text the manual window shows and the RTF file delivered beside
// the program.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace kezikonyv {

struct Blokk {
    enum class Fajta { Fejezet, Szakasz, Bekezdes, Felsorolas };
    Fajta fajta = Fajta::Bekezdes;
    QString szoveg;   // with its **bold** marks
};

std::vector<Blokk> elemzes(const QString& forras);
// The section files of a folder (*.txt), in name order, joined.
QString forrasMappabol(const QString& mappa, QStringList* fajlok = nullptr);

QString html(const std::vector<Blokk>& blokkok);
QByteArray rtf(const std::vector<Blokk>& blokkok);

} // namespace kezikonyv
