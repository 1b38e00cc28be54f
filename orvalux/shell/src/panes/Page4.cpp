/*
 * Supplies CCiePage with the CIE 1976 picture and mark, 5 high to 4 wide.
 */
#include "Page4.h"

#include "CieDiagram.h"
#include "ColorStandard.h"
#include "FrameExtensions.h"

namespace {
const PaneRegistration kPane(2, MakeResultPane<CPage4>);
}  // namespace

CPage4::CPage4(CVesmarDoc& doc, QWidget* parent)
    : CCiePage(doc, {"1224", 5, 4, [] { return g_ColorStandard.m_Pic1976.get(); }, DrawCIE1976Mark}, parent) {}
