/*
 * Waits until the lamp is seen to burn, by reading power or flux until it reaches a threshold. It
 * returns 1 to go on with the test and 0 on a stop, a failed reading, an unknown method or the
 * user's refusal to wait longer. The stop callback is polled between the steps and during the
 * pauses.
 */
#include "talvex/LampOnCheck.h"

#include "platform/message.h"
#include "talvex/Clock.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {

namespace {

constexpr int kPauseMs = 1000;   // between readings
constexpr int kSliceMs = 10;     // a stop request is seen within this

bool Stopped(const LampOnCheck& c) { return c.stopped && c.stopped(); }

}  // namespace

int CheckLampOn(const LampOnCheck& c) {
    if (c.method != 0 && c.method != 1) return 0;
    const bool byPower = c.method == 0;
    // Without the chosen instrument there is nothing to judge by, so the lamp counts as on.
    if (byPower ? !c.meterOn : !c.photometerOn) return 1;
    const auto& read = byPower ? c.readPower : c.readFlux;
    const float threshold = byPower ? c.powerThreshold : c.fluxThreshold;
    int below = 0;
    for (;;) {
        if (Stopped(c)) return 0;
        float value = 0.0f;
        if (!read || !read(&value)) {
            if (byPower)
                platform::ShowMessage2(g_bEnglish, "与功率计通讯失败!请检查:\n\na.通讯串口连接是否正确\nb.仪器是否开机",
                                       "Powermeter Communication Failure! Please check:\n1.the communication "
                                       "cable,\n2.the mainframe,\n3.the communication port.",
                                       platform::MsgButtons::Ok, platform::MsgIcon::Info);
            else
                platform::ShowMessage2(g_bEnglish, "与光度计通讯失败!请检查:\n\na.通讯串口连接是否正确\nb.仪器是否开机",
                                       "Photometer Communication Failure! Please check:\n1.the communication "
                                       "cable,\n2.the mainframe,\n3.the communication port.",
                                       platform::MsgButtons::Ok, platform::MsgIcon::Info);
            return 0;
        }
        // Reaching the threshold exactly is enough; a NaN reading fails the test and counts as
        // below.
        if (value >= threshold) return 1;
        // The question comes at the 50th low reading, after 49 pauses or about 49 s plus the
        // reading time.
        if (++below >= 50) {
            if (Stopped(c)) return 0;
            if (platform::ShowMessage2(g_bEnglish, "还没有检测到点灯,是否继续检测？",
                                       "The lamp has not been lightup,continue?", platform::MsgButtons::YesNo,
                                       platform::MsgIcon::Question) != platform::kIdYes)
                return 0;
            // A yes buys another 50 readings.
            below = 0;
        }
        for (int waited = 0; waited < kPauseMs; waited += kSliceMs) {
            if (Stopped(c)) return 0;
            Pause(kSliceMs);
        }
    }
}

}  // namespace talvex
