#pragma once
// The head on the fake USB backend behind the engine: the head library's own
// code talks to a fake head whose photometer answers each range with a value
// of the test's choosing.
#include <array>
#include <atomic>
#include <memory>

#include "FakeUsb.h"
#include "HeadDevice.h"
#include "OrvaBus.h"
#include "SpecDevices.h"
#include "SpecEngine.h"

class RangeHead : public sim::FakeHead {
public:
    // What the photometer reads at ranges 0 to 3.
    std::array<std::atomic<int>, 4> range{};

protected:
    usb::Status OnVendor(const sim::VendorRequest& r, uint8_t* data, int& transferred) override {
        if (r.request == 0xB9) {
            const int code = r.value;
            const int index = code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : 3;
            const int value = range[size_t(index)];
            photoWord = [value](int) { return static_cast<uint16_t>(value); };
        }
        return sim::FakeHead::OnVendor(r, data, transferred);
    }
};

// The engine on a head of type Head over USB, out of demo mode.
template <class Head>
class HeadEnvOn {
public:
    std::shared_ptr<sim::FakeUsbBackend> backend = std::make_shared<sim::FakeUsbBackend>();
    std::shared_ptr<Head> head = std::make_shared<Head>();

    // Puts the engine on the head, its photometer at `range`.
    void SetUp(CSpecEngine& eng, int range = 0) {
        usb::SetDefaultBackend(backend);
        orvabus::Timing t;
        t.closePauseMs = 0;
        t.bulkReadMs = 100;  // a head that stops answering fails its reading at once
        orvabus::State().timing = t;
        backend->Add(head);
        ORVA_GetCommMode(1, "");
        int fullScale = 0, pixels = 0;
        ORVA_GetType(&fullScale, &pixels, 1);
        OrvaBus() = DefaultOrvaBus();
        g_bDemo = false;
        g_iOrvaFilter = -1;
        g_iPhRange = g_iPhRangeLast = range;
        eng.m_strSpecType = "ORVA2000_V1_USB";
    }
    void TearDown() {
        orvabus::Head().Close();
        usb::SetDefaultBackend(nullptr);
        orvabus::State().timing = orvabus::Timing{};
    }
};

class FakeHeadEnv : public HeadEnvOn<RangeHead> {
public:
    void Photometer(int r0, int r1, int r2, int r3) {
        head->range[0] = r0;
        head->range[1] = r1;
        head->range[2] = r2;
        head->range[3] = r3;
    }
};
