#pragma once
// The windows of the other subsystems that the main window opens from its menu and toolbar.
//
// Each entry gives the window to show: the program's single instance of that window. The
// program fills the entries for the windows it is built with (app/palmorin/main.cpp):
//
//   Ablakok::cikkszamform = [] { return &cikkszamform::instance(); };
//
// An empty entry (or one that gives no window) leaves its menu item without any effect. The
// main window does its own part around the show (new-entry mode, disabling or hiding itself)
// only when there is a window to show.

#include "FormBase.h"

#include <functional>

namespace Ablakok {

using Nyito = std::function<ui::FormBase*()>;

inline Nyito cikkszamform;            // article window
inline Nyito BeraktarozokFormX;       // suppliers
inline Nyito CimzettForm;             // addressees (customers)
inline Nyito VamtarifaszamFormX;      // own customs tariff table
inline Nyito ValutaArfolyamFormX;     // exchange rates
inline Nyito UjVixFormX;              // receipt lines
inline Nyito GyartasFormX;            // manufacturing
inline Nyito KivetFormX;              // issue lines
inline Nyito BevetbizonylatFormX;     // receipt documents
inline Nyito KivetbizonylatFormX;     // issue documents
inline Nyito CiksszamListaFormX;      // stock
inline Nyito CimzettOsszesitoForm;    // customer summary
inline Nyito ArutulajOsszesitoForm;   // goods-owner summary
inline Nyito ValutavaltoFormX;        // currency converter
inline Nyito LiftekFormX;             // lift register
// The inventory window, shown modeless: asked once, on the first choice of "Leltár"; the main
// window keeps the window it gives for the rest of the run. A failure of the window's start-up
// may be thrown from here or from its load step.
inline Nyito frmLeltar;

} // namespace Ablakok
