/*
 * Draws a chromaticity diagram as a background picture with the current result marked on it. The
 * Diagram given to the constructor supplies picture, mark function and proportions, so a derived
 * page only fills it in. A refresh asks the inner control to repaint, and its paint event calls
 * back into PaintPicture.
 */
#include "CiePage.h"

#include <QPainter>

#include "ColorStandard.h"
#include "image/ImageObject.h"
#include "ui/DrawText.h"

namespace {

// The colour standards hold their pictures as image objects of the image
// library; installed before the start-up loads them.
const bool kPictureFactory = [] {
    CColorStandard::SetImageFactory([] { return std::make_unique<ImageObjectAdapter<CImageObject>>(); });
    return true;
}();

// The picture control: paints whatever its page draws.
class PictureControl : public QWidget {
public:
    explicit PictureControl(CCiePage* page) : QWidget(page), m_page(page) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(orva::DefaultGuiFont());
        m_page->PaintPicture(p);
    }

private:
    CCiePage* m_page;
};

}  // namespace

CCiePage::CCiePage(CVesmarDoc& doc, Diagram diagram, QWidget* parent)
    : CResultPane(doc, parent), m_diagram(std::move(diagram)), m_pPicture(new PictureControl(this)) {
    (void)kPictureFactory;
    m_pPicture->setObjectName(QString::fromLatin1(m_diagram.pictureId));
}

void CCiePage::PaintPicture(QPainter& p) const {
    const int w = m_pPicture->width(), h = m_pPicture->height();
    // Filled first, because the picture may be missing, not loaded or partly transparent.
    p.fillRect(0, 0, w, h, palette().window());
    if (IImageObject* picture = m_diagram.picture ? m_diagram.picture() : nullptr)
        if (picture->IsLoaded()) picture->Draw(&p, 0, 0, w, h, 0, 0);
    // Drawn last, over the picture and with the same rectangle, so that mark and diagram line up.
    if (HasResult()) m_diagram.mark(m_data, p, 0, 0, w, h);
}

void CCiePage::OnRefresh() { m_pPicture->update(); }

void CCiePage::resizeEvent(QResizeEvent* e) {
    CResultPane::resizeEvent(e);
    m_pPicture->setGeometry(KeepProportion(width(), height(), m_diagram.num, m_diagram.den));
}
