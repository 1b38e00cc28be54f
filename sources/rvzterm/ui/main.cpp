// RVZ_Term and GVK_Term: control programs of the RVZ / GVK programmable AC
// sources, built from these sources (TERM_GVK selects the GVK_Term build).
#include <QApplication>
#include <clocale>

#include "TermApp.h"
#if !TERM_GVK
#include "BurnInDlg.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");  // numbers in files and frames stay C-formatted whatever the user's locale
#if TERM_GVK
    return rvzterm::RunTermApp(rvzterm::GvkTermVariant(), {});
#else
    return rvzterm::RunTermApp(rvzterm::RvzTermVariant(), [](CRVZPCDlg& main) { CBurnInDlg::OpenFrom(main); });
#endif
}
