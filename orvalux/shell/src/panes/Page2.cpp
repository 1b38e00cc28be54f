/*
 * Supplies CCiePage with the CIE 1931 picture and mark, 11 high to 10 wide.
 */
#include "Page2.h"

#include "CieDiagram.h"
#include "ColorStandard.h"
#include "FrameExtensions.h"

namespace {
const PaneRegistration kPane(1, MakeResultPane<CPage2>);
}  // namespace

CPage2::CPage2(CVesmarDoc& doc, QWidget* parent)
    : CCiePage(doc, {"1082", 11, 10, [] { return g_ColorStandard.m_Pic1931.get(); }, DrawCIE1931Mark}, parent) {}
