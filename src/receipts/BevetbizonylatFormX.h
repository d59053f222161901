#pragma once
// The receipt document list.

#include "BizonylatLista.h"

class BevetbizonylatFormX : public BizonylatLista {
    Q_OBJECT
public:
    BevetbizonylatFormX();
    static BevetbizonylatFormX& instance();

    void NapiEladoOsszes_Click() { NapiOsszes_Click(); }   // "Eladó összes napi bizonylata"
    QAction*& NapiEladoOsszes = NapiOsszes;
};
