#pragma once
// The document command of the movement windows: the current line gets its numbered document,
// which is then shown on its printed page; a line that has one already is offered a copy, which
// writes nothing. The receipt and the issue window run the same steps with their own texts,
// series, page and log.

#include "BizNyomLap.h"
#include "DataControl.h"
#include "DocumentBook.h"
#include "FormBase.h"

#include <functional>

struct BizNyomParancs {
    ui::FormBase* ablak = nullptr;      // shows the page over itself
    ui::DataControl* sorok = nullptr;   // the lines; the current one gets the document
    ui::DataControl* bizData = nullptr; // the series' documents in number order
    const documents::Series* sorozat = nullptr;
    std::function<BizNyomLap&()> lap;
    // The texts of the window: the question before a new document and its title, the title of
    // the copy question, and the log row after a new document.
    QString kiallitasKerdes, kiallitasCim, masolatCim, naploSzoveg;
    std::function<qint64()> sorSzama;            // the line's document number as the window shows it
    std::function<documents::Copy()> masolat;    // what the document copies from the line's boxes
    ui::DataControl* naplo = nullptr;            // the log, with the window's name and tag word
    QString naploModul, naploCimke;
    std::function<void()> uzenetElott;           // the pointer and the beep before a box
    std::function<void(const engine::DbError&)> hiba;

    void futtat() const;
};
