#pragma once
// The measurement view's result list, without any widget: which columns the
// run's options show, their titles in the interface language and widths, the
// text of every cell, the grade text with its failure mark, and the failing
// cells that the view paints in the grading colours. The view (or the Qt table
// model in listmodel/) shows what this class holds.
#include "SpecDataList.h"

#include <functional>
#include <string>
#include <vector>

// Grading mode g_iLevelMode ("Level:%d" of "mod.dat": 1 grades with the class
// set, any other value with the level table) and g_bShowCRI ("CRI:%d": 1 adds
// the CRI column) are the application's globals, defined once with the others.
#include "AppGlobals.h"

// One pass (0) or fail (1) flag per inserted row; emptied when the columns are
// rebuilt. The view paints marked cells only while it is not empty.
extern std::vector<int> g_rowFailFlags;
// 1 while rows other than the last are being inserted.
extern int g_bListFilling;
// 1 when the phosphor columns are part of the list.
extern int g_bPhotonColumns;

// What the list and the exports read of the measurement engine. The engine
// installs a source that reads its live members; until then both are 0.
struct ResultEngineState {
    int iLamp = 0;            // the engine's lamp kind (m_iLamp)
    int bHaveLEDTMPCtrl = 0;  // an LED temperature fixture is fitted
};
using ResultEngineStateSource = std::function<ResultEngineState()>;
// An empty function restores the defaults.
void SetResultEngineStateSource(ResultEngineStateSource source);
ResultEngineState CurrentResultEngineState();

// The kinds of list column, in list order.
enum class ListColumnKind {
    SN, Number, Level, White, Photo, Scotopic, ScotopicRatio, RadiantFlux, Irradiance, RadiantIntensity,
    Efficacy, XY, UpVp, Tc, dC, Ip, Ld, Pur, Lp, FWHM, RedRatio, Ra, CRI, Ri, SDCM, I, U, P, PF,
    Photon, FluoRatio, FluoEfficiency, ColorCorrect
};

struct ListColumn {
    ListColumnKind kind;
    int index = 0;        // 1..15 for Ri, else 0
    std::string title;    // UTF-8, interface language
    int width = 80;       // pixels
    int channel = -999;   // grading channel shown, or -999
};

// The lamp kind of a run: result 0's when it has results, else the engine's.
int GetRunLampKind(const CSpecDataList& list);
// The grade of result i: the class set's classification in grading mode 1
// (which also fills the list of failing channels), else the level code.
std::string GetGradeText(const CSpecDataList& list, int i);
// The white-light zone of result i when it holds a spectrum with valid
// colour, else "".
std::string GetWhiteClassText(const CSpecDataList& list, int i);
// The CRI of the list and the exports: the mean of R1 .. R14.
float GetCriMean(const CSpecData& d);
// A grade is failing when it holds '*' or '-' anywhere, or is exactly "OUT".
bool IsFailingGrade(const std::string& grade);
// The columns the run's options show, in order.
std::vector<ListColumn> BuildListColumns(const CSpecDataList& list);
// The text of one cell of result i (the grade cell with "[Fail]" appended when
// failing).
std::string FormatListCell(const CSpecDataList& list, const ListColumn& column, int i);

class CResultList {
public:
    explicit CResultList(const CSpecDataList* list = nullptr) : m_pList(list) {}

    void SetList(const CSpecDataList* list) { m_pList = list; }
    const CSpecDataList* GetList() const { return m_pList; }

    // Check-box mode of the view: rows have check boxes.
    void SetCheckBoxMode(bool on) { m_bCheckBoxes = on; }
    bool GetCheckBoxMode() const { return m_bCheckBoxes; }
    // The check state rows get when they are inserted (in check-box mode).
    void SetNewRowsChecked(bool on) { m_bNewRowsChecked = on; }
    bool GetNewRowsChecked() const { return m_bNewRowsChecked; }

    // Rebuilds the columns from the run's options (registering each column's
    // grading channel in g_cellMarkTable), empties g_rowFailFlags and inserts a
    // row for every result.
    void SetupListColumns();
    // Appends the row of result i (its cells computed now); i must be the next
    // row. Returns false for a result the list does not hold.
    bool InsertListRow(int i);
    // Recomputes the cells of an existing row (after its test information changed).
    void RefreshRow(int row);
    // Refreshes the failing cells in g_cellMarkTable; returns at once unless the
    // result count or the column count changed or the table is marked dirty.
    void UpdateCellMarks();

    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const ListColumn& GetColumn(int col) const { return m_columns.at(static_cast<size_t>(col)); }
    const std::vector<ListColumn>& GetColumns() const { return m_columns; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // "" outside the list.
    const std::string& GetCellText(int row, int col) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool on);
    // The view paints cell (row, col) in the grading colours.
    bool IsCellMarked(int row, int col) const;

private:
    std::vector<std::string> MakeRow(int i, int* failFlag) const;

    const CSpecDataList* m_pList = nullptr;
    bool m_bCheckBoxes = true;
    bool m_bNewRowsChecked = true;
    std::vector<ListColumn> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    std::vector<char> m_checked;
    int m_iMarkedResults = -1;
    int m_iMarkedColumns = -1;
};
