#pragma once
// The start of RVZ_Term and GVK_Term: the interface language (English on a
// system that is not Chinese; else "set.lang", or the choice dialog when there
// is none) and, in RVZ_Term, the instrument model; then the main dialog.
#include <functional>

#include "RVZPCDlg.h"

class CLanguageDlg;

namespace rvzterm {

// Decides language and model; false when the operator cancelled the choice
// (the program ends). `ask` runs the choice dialog and returns its result.
bool ChooseLanguage(const TermVariant& variant, CRVZ1010MComm& link, const std::function<int(CLanguageDlg&)>& ask);

// The whole program: the choice, then the main dialog until it closes.
int RunTermApp(const TermVariant& variant, const CRVZPCDlg::ServiceOpener& service);

}  // namespace rvzterm
