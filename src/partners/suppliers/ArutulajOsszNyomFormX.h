#pragma once
// The page of the goods-owner movement sheet: the owner's row in bold at the top of the first page.

#include "ListaNyomLayout.h"

class ArutulajOsszNyomFormX : public ListaNyomLayout {
    Q_OBJECT
public:
    ArutulajOsszNyomFormX();
    static ArutulajOsszNyomFormX& instance();
};
