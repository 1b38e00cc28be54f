#pragma once
// The card view: the upper row of the main window's splitter. It shows the
// results of the document's current card page (25 results a page) as cards,
// one a row: index, number, grade and white-light class, electrical,
// photometric and colour values and a small spectrum filled in the colours of
// its wavelengths. Choosing a card makes its result the current one
// everywhere; the arrow keys step through the run and turn the pages.
#include <QAbstractScrollArea>

class CMainFrame;
class CSpecDataList;
class CVesmarDoc;
class QPagedPaintDevice;
class QPainter;

// The font of the cards: 16 pixels on screen, 80 on paper.
QFont CardFont(bool printing);
// One card for result k of the list with its top at y, in the painter's
// current units; `selected` fills it in the highlight colours (screen only),
// `sparse` draws every 20th point of the spectrum (while a series runs).
void DrawCard(QPainter& p, const CSpecDataList& list, int k, int y, bool selected, bool printing, bool sparse);
// Width and height of a card in the font's units (121 characters, 9 lines).
QSize CardSize(const QFont& font, const QPaintDevice* device = nullptr);

class CTenView : public QAbstractScrollArea {
    Q_OBJECT
public:
    CTenView(CMainFrame* frame, CVesmarDoc& doc, QWidget* parent = nullptr);
    ~CTenView() override;

    int GetCurrentRow() const;
    int GetVisibleRowCount() const;
    void MoveSelection(bool next);
    void SelectRow(int row);
    void OnUpdate();

    // Prints the cards of the page, as many a sheet as fit into 92% of its
    // height; returns the sheets printed.
    int Print(QPagedPaintDevice& printer);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void UpdateRow(int row);
    void UpdateScrollRange();

    CMainFrame* m_pFrame;
    CVesmarDoc& m_doc;
    int m_iObserver = 0;
};
