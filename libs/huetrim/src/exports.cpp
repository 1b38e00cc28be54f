/*
 * The C interface of the library: it sets up the one shared HueTrimState, opens the dialogs from a
 * separately loaded library and hands out the correction values. HueTrim_Init should come first,
 * since it sets the language and path and loads the list that the getters read. Each getter gives
 * a neutral value unless correction is on and the selected index is valid.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "ColorPhCorrect.h"
#include "HueTrim.h"
#include "platform/message.h"
#include "platform/path.h"
#include "ui/UiLoader.h"

HueTrimState& HueTrim_State() {
    // Built on the first call and shared with the dialogs, which reach it through this same
    // function.
    static HueTrimState state;
    return state;
}

namespace {
HueTrimState& S() { return HueTrim_State(); }

using UiFn = int (*)();
UiFn Ui(const char* entry) {
    auto fn = reinterpret_cast<UiFn>(orva::LoadUiEntry("libHueTrimUi.so", entry));
    if (!fn)
        platform::ShowMessage2(S().english, "无法加载 HueTrim 的对话框 (libHueTrimUi.so)。",
                               "Can not load the dialogs of HueTrim (libHueTrimUi.so).", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
    return fn;
}
}  // namespace

extern "C" {

int HueTrim_Init(const char* dataFile, int english) {
    S().passwords.Load();
    S().english = english;
    // The path must be set before LoadList, which reads from it.
    S().path = platform::ResolvePath(dataFile ? dataFile : "");
    S().LoadList();
    return 1;
}

int HueTrim_Edit() {
    // 0 means that the dialog could not be loaded or that its entry returned 0.
    UiFn run = Ui("HueTrimUi_Edit");
    return run ? run() : 0;
}

int HueTrim_Select() {
    if (UiFn run = Ui("HueTrimUi_Select")) run();
    return 1;
}

int HueTrim_GetCorrectdXdY(float* dx, float* dy) {
    *dx = 0;
    *dy = 0;
    if (S().list.m_iUse)
        if (auto* d = S().list.Selected()) *dx = d->m_fdx, *dy = d->m_fdy;
    return 1;
}

int HueTrim_GetCorrectdLp(float* dLp) {
    *dLp = 0;
    if (S().list.m_iUse)
        if (auto* d = S().list.Selected()) *dLp = d->m_fdLp;
    return 1;
}

int HueTrim_GetCorrectPhK(float* phK) {
    *phK = 1;
    if (S().list.m_iUse)
        if (auto* d = S().list.Selected()) *phK = d->m_fPhK;
    return 1;
}

int HueTrim_GetCorrectPheK(float* pheK) {
    *pheK = 1;
    if (S().list.m_iUse)
        if (auto* d = S().list.Selected()) *pheK = d->m_fPheK;
    return 1;
}

int HueTrim_GetCorrectRa(float* ra) {
    *ra = 0;
    if (S().list.m_iUse)
        if (auto* d = S().list.Selected()) *ra = d->m_fRa;
    return 1;
}

int HueTrim_SetUseCorrect(int use) {
    S().list.m_iUse = use;
    // Not an edit of the operator's: a refused data file is not overwritten.
    S().SaveList(false);
    return 1;
}

int HueTrim_GetCorrectNameStr(char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
    // 0 means correction is off; with correction on but no valid selection the result is 1 and the
    // text stays empty.
    if (!S().list.m_iUse) return 0;
    const CColorPhCorrectData* d = S().list.Selected();
    if (!d || !buffer || size <= 0) return 1;
    std::string text = d->m_strName + " " + d->m_strDate;
    // With size 5 and a text that starts with two three-byte characters, n begins at 4, inside the
    // second one; the loop steps back to 3 and one whole character is copied.
    size_t n = std::min(text.size(), size_t(size) - 1);
    // Never end inside a UTF-8 sequence: back off over continuation bytes.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return 1;
}

}  // extern "C"
