/*
 * Supplies the fixed descriptions of the two programs and the switch for their language. Each
 * accessor returns a function-local static, built on the first call and the same object from then
 * on, so callers may keep the reference. The initialisers are positional: they must follow the
 * member order of TermVariant, and two neighbouring bools swapped by mistake would still compile.
 */
#include "rvzterm/TermVariant.h"

#include "rvzcomm/RVZ1010MComm.h"

int g_bEnglish = 0;

namespace rvzterm {

const TermVariant& RvzTermVariant() {
    static const TermVariant v{false,
                               "RVZ_Term",
                               "RVZ_Term.ini",
                               14,
                               true,
                               true,
                               true,
                               true,
                               true,
                               "RVZ1010M 变频电源软件 V1.00 - [OSTRELIN]",
                               "RVZ1010M AC Power Source V1.00 - [OSTRELIN]",
                               "关于 RVZ1010M",
                               "About RVZ1010M",
                               "RVZ1010M 变频电源软件 V1.00",
                               "RVZ1010M AC Power Source V1.00"};
    return v;
}

const TermVariant& GvkTermVariant() {
    static const TermVariant v{true,
                               "GVK_Term",
                               "GVK_Term.ini",
                               11,
                               false,
                               false,
                               false,
                               false,
                               false,
                               "GVK_Term 变频电源软件 1.01 版   -  澄栖(OSTRELIN)",
                               "GVK_Term AC Power Source 1.01   -  OSTRELIN",
                               "关于 GVK_Term",
                               "About GVK_Term",
                               "GVK_Term 变频电源软件 1.01 版",
                               "GVK_Term AC Power Source Version 1.01"};
    return v;
}

// Any nonzero argument becomes 1. The link class has a flag of its own, so both are set together
// here; changing only one would let their languages differ.
void SetTermLanguage(int english) {
    g_bEnglish = english ? 1 : 0;
    CRVZ1010MComm::s_bEnglish = g_bEnglish;
}

}  // namespace rvzterm
