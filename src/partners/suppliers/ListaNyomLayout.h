#pragma once
// The page of the name-and-address lists: a landscape sheet of 142 numbered labels (the title,
// six column heads, 22 rows of six cells, the issue date, the page number and a brand line)
// with "Tovább", "Nyomtat" and "Mégse" in its top right corner. The two list layouts differ
// only in a few design details, which their own classes give.

#include "PrintLayoutWindow.h"

class ListaNyomLayout : public ui::PrintLayoutWindow {
    Q_OBJECT
public:
    static constexpr int Sorok = 22;
    static constexpr int Oszlopok = 6;
    static constexpr int Cim = 1;          // title
    static constexpr int ElsoCella = 8;    // row 1, column 1
    static constexpr int UtolsoCella = 139;
    static constexpr int Kiadva = 140;     // issue date (and the movement print's total)
    static constexpr int Lapszam = 141;
    static constexpr int Marka = 142;

    // The label of row r (1..22), column c (1..6).
    static constexpr int cella(int r, int c) { return 6 * r + c + 1; }

protected:
    struct Terv {
        QString cim;            // design title
        bool elsoSorKiemelt;    // row 1 in 8.25 pt bold
        int gombMagassag;       // twips
        bool markaFeher;        // brand line on white
        bool szinCsikok;        // the buttons' pictures are plain colour bars, not small icons
    };
    ListaNyomLayout(const QString& formName, const Terv& terv);
};
