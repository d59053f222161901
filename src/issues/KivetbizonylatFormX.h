#pragma once
// The issue document list.

#include "BizonylatLista.h"

class KivetbizonylatFormX : public BizonylatLista {
    Q_OBJECT
public:
    KivetbizonylatFormX();
    static KivetbizonylatFormX& instance();

    void VevoOsszesNapi_Click() { NapiOsszes_Click(); }   // "Vevő összes napi bizonylata"
    QAction*& VevoOsszesNapi = NapiOsszes;
};
