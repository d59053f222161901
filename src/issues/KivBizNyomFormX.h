#pragma once
// The printed issue document: the receipt document's page with the issue captions.

#include "BizNyomLap.h"

class KivBizNyomFormX : public BizNyomLap {
public:
    KivBizNyomFormX() : BizNyomLap(QStringLiteral("KivBizNyomFormX"), kiadas()) {}
    static KivBizNyomFormX& instance() { return ui::Forms::get<KivBizNyomFormX>(); }
};
