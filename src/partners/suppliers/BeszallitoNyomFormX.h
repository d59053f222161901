#pragma once
// The page of the supplier and addressee lists.

#include "ListaNyomLayout.h"

class BeszallitoNyomFormX : public ListaNyomLayout {
    Q_OBJECT
public:
    BeszallitoNyomFormX();
    static BeszallitoNyomFormX& instance();
};
