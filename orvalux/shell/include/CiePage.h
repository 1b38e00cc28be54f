#pragma once
// A result pane that shows a chromaticity diagram picture of the colour
// standards in a picture control kept at the picture's proportions, with the
// current result's mark drawn over it whenever the picture is painted.
#include <functional>

#include "ResultPane.h"

class IImageObject;
class QPainter;

class CCiePage : public CResultPane {
    Q_OBJECT
public:
    struct Diagram {
        const char* pictureId;                    // object name of the picture control
        int num, den;                             // the picture's height : width
        std::function<IImageObject*()> picture;  // the picture of the colour standards, or null
        void (*mark)(const CSpecData&, QPainter&, int, int, int, int);
    };
    CCiePage(CVesmarDoc& doc, Diagram diagram, QWidget* parent);

    QWidget* Picture() const { return m_pPicture; }
    // The bare picture and, with a result, its mark, on a painter of the
    // picture control's size.
    void PaintPicture(QPainter& p) const;

protected:
    void OnRefresh() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Diagram m_diagram;
    QWidget* m_pPicture;
};
