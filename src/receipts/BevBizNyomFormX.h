/*
 * Sets up the shared printed document page with the receipt captions and columns.
 */
#pragma once
// The printed receipt document.

#include "BizNyomLap.h"

class BevBizNyomFormX : public BizNyomLap {
public:
    BevBizNyomFormX() : BizNyomLap(QStringLiteral("BevBizNyomFormX"), bevetel()) {}
    static BevBizNyomFormX& instance() { return ui::Forms::get<BevBizNyomFormX>(); }
};
