// The spectral calibration command (F10): the dialog, then the check that a
// run holding results keeps its photometric type and source kind.
#include "AppGlobals.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "SpectrumCalDlg.h"
#include "VesmarDoc.h"
#include "platform/events.h"
#include "platform/message.h"

namespace {

void OnSpectralCal(CMainFrame& frame) {
    CSpecEngine& e = g_SpecEngine;
    // Both values are taken before the dialog opens, as the dialog changes them in the engine
    // itself and leaves nothing else to compare with.
    const int testType = e.m_iTestType, lamp = e.m_iLamp;
    {
        CSpectrumCalDlg dlg(e, &frame);
        dlg.exec();
    }
    CVesmarDoc& doc = frame.Document();
    // With records in the list, a change of either value puts both back and returns before the
    // list type is touched, so the stored results keep matching their type.
    if ((e.m_iTestType != testType || e.m_iLamp != lamp) && doc.m_List.GetCount() > 0) {
        e.m_iTestType = testType;
        e.m_iLamp = lamp;
        platform::ShowMessage2(g_bEnglish,
                               "你只能在空文档时,才能修改光度测量类型及光源类型!\n以确保同个文件中测试参数类型一致!",
                               "can not modify select,pleae new a file and select!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return;
    }
    doc.m_List.m_iListType = CVesmarDoc::ListTypeForTestType(e.m_iTestType, doc.m_List.m_iListType);
    // Posted for an empty document even when the type did not change.
    if (doc.m_List.GetCount() == 0) platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
}

const CommandRegistration kCommands({
    {.id = 32785, .handler = OnSpectralCal},
});

}  // namespace
