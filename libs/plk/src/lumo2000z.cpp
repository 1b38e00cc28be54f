// The LUMO2000Z photometer: one reading in the measuring state the caller expects.
#include "platform/message.h"
#include "plk_internal.h"

// Sends one command byte and expects nine bytes back: a marker, the measuring state, six
// characters of text and one more byte. The value is written only after all checks have passed, so
// a failure leaves the caller's variable as it was.
extern "C" int plk_INS_LUMO2000Z(std::string port, int state, float* value, int showMessages,
                                 const PLK_PROGRESS* progress, int english) {
    auto fail = [&](const char* zh) {
        if (showMessages) platform::ShowMessage(english ? "Communication Fail!" : zh);
        return 0;
    };
    PLK_HANDLE h = PLK_INVALID_HANDLE;
    if (!plk_RS232_Open(&h, port, 2400)) {
        // A failed open can still leave a handle behind, which has to be closed.
        if (h != PLK_INVALID_HANDLE) plk_RS232_Close(&h);
        if (showMessages) platform::ShowMessage(english ? "Open the port Fail!" : "打开串口失败!");
        return 0;
    }
    plk_RS232_SetReadTime(&h, plk::Ms(3000), 1, plk::Ms(3000));
    unsigned char command = 0xC8;
    unsigned char reply[9] = {};
    int ok = plk_RS232_Output(&h, &command, 1, progress) && plk_RS232_Input(&h, reply, 9, progress);
    // Closed before the reply is examined, so none of the returns below has to do it.
    plk_RS232_Close(&h);
    if (!ok) return fail("没有读取到指定个数字节!");
    if (reply[0] != 0x37) return fail("收到的码不正确!");
    static const char* const kNotInState[4] = {"不处于光通量测量状态!", "不处于光照度测量状态!",
                                               "不处于光亮度测量状态!", "不处于光电流测量状态!"};
    // This must come before the next test, which uses the state as an index into the four
    // messages.
    if (state < 0 || state > 3) return fail("选择测量状态错误!");
    if (reply[1] != state) return fail(kNotInState[state]);
    std::string text;
    plk_sStringTo(&text, reply + 2, 6);
    if (value) *value = static_cast<float>(plk::AtofC(text));
    return 1;
}
