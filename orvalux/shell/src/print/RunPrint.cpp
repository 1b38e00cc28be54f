/*
 * Plans, draws and prints the results of a run, either as a table or as one report page per
 * checked result. PlanRunPrint fixes the kind and number of pages, DrawRunPage draws one page of
 * that plan on whatever painter it gets, and PrintRun takes the chosen pages to the printer. Each
 * printed page is drawn a second time into an SVG file under REPORT, and the last one also goes to
 * the clipboard. All copies use the same plan, width and height, so their layout agrees. Titles,
 * pictures and switches come from globals and list options while a page is drawn, so these must
 * not change during a job.
 */
#include "RunPrint.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

#include <memory>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "ReportSettings.h"
#include "ResultList.h"
#include "SpecDataList.h"
#include "SpecEngine.h"
#include "TablePrint.h"
#include "VesmarDoc.h"
#include "image/ImageObject.h"
#include "platform/textfile.h"

namespace {

// Shared by the whole program; PrintRun refuses the job with a message for any value but 0.
int g_nPrintMode = 0;

// The report pictures are image objects of the image library; installed
// before the document loads them.
const bool kReportPictures = [] {
    SetReportPictureFactory([] { return std::make_unique<ImageObjectAdapter<CImageObject>>(); });
    return true;
}();

// A row without an item counts as one without a spectrum, so callers need no null check of their
// own.
bool HasSpectrum(const CSpecDataList& list, int i) {
    const CSpecDataItem* item = list.GetAt(i);
    return item && item->m_Data.m_bSpecValid;
}

// What a page is drawn on: the printer, then its vector copy.
void DrawOn(QPainter& p, CVesmarDoc& doc, const RunPrintPlan& plan, int page, int W, int H, bool whiteGround) {
    // An SVG has no paper of its own and would stay transparent. The save and restore keep the
    // white pen and brush from leaking into the page drawing.
    if (whiteGround) {
        p.save();
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::white);
        p.drawRect(0, 0, W, H);
        p.restore();
    }
    DrawRunPage(p, doc, plan, page, W, H);
}

// The number is the page's place in the plan, not in the job: printing pages 3 to 4 rewrites
// REPORT3.svg and REPORT4.svg and leaves the others alone. The folder is appended as it is, so
// g_strAppPath must end with a separator.
QString SvgPath(int page) {
    return QString::fromStdString(g_strAppPath) + QStringLiteral("REPORT/REPORT%1.svg").arg(page);
}

// The last page on the clipboard, as a vector picture and as an image of a
// quarter of the printer's resolution.
void PutOnClipboard(CVesmarDoc& doc, const RunPrintPlan& plan, int page, int W, int H, const QByteArray& svg) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) return;
    constexpr int kShrink = 4;
    // A page 4800 wide gives an image 1200 wide; the lower bound of 1 avoids a null image, which
    // cannot be painted on.
    QImage image(std::max(1, W / kShrink), std::max(1, H / kShrink), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is handed on.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The scale lets DrawRunPage work in the printer's own W by H coordinates.
        p.scale(1.0 / kShrink, 1.0 / kShrink);
        DrawRunPage(p, doc, plan, page, W, H);
    }
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setImageData(image);
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    clipboard->setMimeData(mime);
}

}  // namespace

int GetListPrintMode() { return g_nPrintMode; }
void SetListPrintMode(int mode) { g_nPrintMode = mode; }

// Zero pages means there is nothing to print, as with an empty list. In report mode the plan keeps
// the checked rows that have a valid spectrum, in the order given, one page each; in table mode
// the checks are ignored and the whole list is printed.
RunPrintPlan PlanRunPrint(const CSpecDataList& list, const std::vector<int>& checkedRows) {
    RunPrintPlan plan;
    const int count = list.GetCount();
    if (count == 0) return plan;
    plan.table = list.m_Option.m_iPrintRange != 0;
    if (!plan.table) {
        for (int row : checkedRows)
            if (HasSpectrum(list, row)) plan.printRows.push_back(row);
        plan.pages = int(plan.printRows.size());
        return plan;
    }
    // The first result alone decides the layout of the whole table: landscape with 40 rows a page
    // if it has a spectrum, otherwise portrait with 50.
    const bool spectra = HasSpectrum(list, 0);
    plan.tableRows = spectra ? 40 : 50;
    plan.landscape = spectra;
    // Rounds up, so a part page counts: 95 results at 40 rows give (95 + 39) / 40 = 3 pages.
    plan.pages = (count + plan.tableRows - 1) / plan.tableRows;
    return plan;
}

// The division comes before the multiplication, so the margins are multiples of one whole unit.
// For 4800 by 6800 the units are 400 and 566, and the frame runs from 400 to 4400 across and from
// 566 to 5660 down. Built from two points, the QRect returns exactly these values from right() and
// bottom().
QRect ReportRect(int W, int H) {
    return QRect(QPoint(W / 12, H / 12), QPoint(11 * (W / 12), 10 * (H / 12)));
}

// Narrower side margins than a report: a width of 4800 has a unit of 218 and runs from 218 to
// 4578.
QRect TableRect(int W, int H) {
    return QRect(QPoint(W / 22, H / 12), QPoint(21 * (W / 22), 11 * (H / 12)));
}

// Gathered anew for each report page. The two pictures are plain pointers to images the globals
// own, so the result must not outlive them.
ReportTexts CurrentReportTexts(const CSpecDataList& list) {
    ReportTexts t;
    t.titleE = g_strTitleE;
    t.titleC = g_strTitleC;
    t.reportTitle = g_strReportTitle;
    t.company = g_strCompany;
    t.addr = g_strAddr;
    t.checker = g_strChecker;
    t.printChecker = g_bPrintChecker;
    t.nType = g_iNType;
    t.logo = g_imgLogo.get();
    t.companyPicture = g_imgCompany.get();
    t.printLogo = g_bPrintLogo;
    t.logoSide = list.m_Option.m_iLogoPos;
    t.printPageNo = list.m_Option.m_bPrintPageNo;
    t.haveLedTmpCtrl = g_SpecEngine.m_bHaveLEDTMPCtrl;
    return t;
}

// Pages count from 1. An empty list, a page outside the plan or a row whose item is gone draws
// nothing and reports nothing. The plan holds row numbers, so it is valid only while the list
// keeps its rows.
void DrawRunPage(QPainter& p, CVesmarDoc& doc, const RunPrintPlan& plan, int page, int W, int H) {
    CSpecDataList& list = doc.m_List;
    if (list.GetCount() == 0) return;
    if (plan.table) {
        const QRect r = TableRect(W, H);
        PrintTable(list, p, r.left(), r.top(), r.right(), r.bottom(), page, plan.pages, doc.GetPathName(),
                   plan.tableRows);
        return;
    }
    if (page < 1 || page > int(plan.printRows.size())) return;
    const int i = plan.printRows[size_t(page - 1)];
    const CSpecDataItem* item = list.GetAt(i);
    if (!item) return;
    const ReportTexts texts = CurrentReportTexts(list);
    const COptionData& op = list.m_Option;
    // Holds pointers to the local texts and to the list's zones, so it must not be kept after this
    // call.
    ReportArgs a;
    a.diagram = op.m_iReportDiagram;
    a.sdcmStd = op.m_iSdcmStd;
    a.sdcm1 = op.m_iSdcm1;
    a.sdcm2 = op.m_iSdcm2;
    a.listType = list.m_iListType;
    a.zones = &list.m_WhiteZones;
    a.grade = op.m_bShowLevel ? GetGradeText(list, i) : std::string();
    a.zone = op.m_bShowWhite ? GetWhiteClassText(list, i) : std::string();
    a.texts = &texts;
    // With the switch on, frame, body and test information are drawn separately inside the
    // margins; otherwise DrawReport gets the full page.
    if (g_bPrintG) {
        const QRect r = ReportRect(W, H);
        a.left = r.left(), a.top = r.top(), a.right = r.right(), a.bottom = r.bottom();
        DrawReportFrame(p, a.left, a.top, a.right, a.bottom, page, plan.pages, texts);
        DrawReportBody(item->m_Data, p, a);
        DrawTestInfo(item->m_Data, p, a.left, a.top, a.right, a.bottom, texts);
    } else {
        a.left = 0, a.top = 0, a.right = W, a.bottom = H;
        DrawReport(item->m_Data, p, a);
    }
}

// Every refusal comes before painting starts and returns a message with no pages printed. The
// caller shows that message.
RunPrintOutcome PrintRun(QPrinter& printer, CVesmarDoc& doc, const std::vector<int>& checkedRows) {
    RunPrintOutcome out;
    (void)kReportPictures;
    if (g_nPrintMode != 0) {
        out.message = g_bEnglish ? "This print mode is not available yet." : "此打印模式暂不可用。";
        return out;
    }
    const RunPrintPlan plan = PlanRunPrint(doc.m_List, checkedRows);
    if (plan.pages == 0) {
        out.message = g_bEnglish ? "Nothing to print: check the results to print." : "没有可打印的数据:请打勾要打印的数据。";
        return out;
    }
    // The job's orientation, and portrait again afterwards whatever happens.
    struct Portrait {
        QPrinter& printer;
        ~Portrait() { printer.setPageOrientation(QPageLayout::Portrait); }
    } portrait{printer};
    // Must come before the page is measured, since W and H follow the orientation.
    printer.setPageOrientation(plan.table && plan.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    int first = 1, last = plan.pages;
    // A first page of 0 means that no range was set. With 3 pages in the plan, a choice of 2 to 9
    // prints 2 to 3, while 5 to 6 leaves first = 5 above last = 3 and is refused below.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(plan.pages, printer.toPage() > 0 ? printer.toPage() : plan.pages);
    }
    if (first > last) {
        out.message = g_bEnglish ? "The chosen pages are beyond the last page." : "所选页超出最后一页。";
        return out;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        out.message = g_bEnglish ? "The printer cannot be opened." : "无法打开打印机。";
        return out;
    }
    // The printable area in device pixels at the printer's resolution, the units the painter draws
    // in.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int W = page.width(), H = page.height();
    QDir().mkpath(QString::fromStdString(g_strAppPath) + QStringLiteral("REPORT"));
    QByteArray lastSvg;
    for (int p = first; p <= last; ++p) {
        // begin() has already opened the first page; a call there would put out a blank sheet.
        if (p > first) printer.newPage();
        DrawOn(painter, doc, plan, p, W, H, false);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        // Size and view box are equal, so one SVG unit is one printer pixel.
        svg.setSize(QSize(W, H));
        svg.setViewBox(QRect(0, 0, W, H));
        svg.setResolution(printer.resolution());
        svg.setTitle(QStringLiteral("REPORT%1").arg(p));
        {
            // The generator writes its document when the painter ends, so this block must close
            // before the buffer is read.
            QPainter sp(&svg);
            DrawOn(sp, doc, plan, p, W, H, true);
        }
        QFile file(SvgPath(p));
        // Only a file written in full is listed; a failed one does not stop the printing, and its
        // page still counts as printed.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(buffer.data()) == buffer.size())
            out.svgFiles.push_back(file.fileName().toStdString());
        lastSvg = buffer.data();
        ++out.pagesPrinted;
    }
    painter.end();
    PutOnClipboard(doc, plan, last, W, H, lastSvg);
    return out;
}
