// The USB device classes: descriptor walking, endpoint selection, transfers.
#include "FakeUsb.h"
#include "usb/UsbDevice.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace usb;
using sim::ConfigDescriptor;
using sim::EndpointDescriptor;
using sim::InterfaceDescriptor;

namespace {
// Builds the result in a fresh vector, so a caller may pass the vector it is about to assign to,
// as the loops that grow a descriptor list step by step do.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The leading 5 is the descriptor's own length, so the walk can step over it, and type 0x24 is
// neither interface (4) nor endpoint (5).
const std::vector<uint8_t> kClassDesc = {5, 0x24, 0, 0, 0};  // a class-specific descriptor between endpoints
}  // namespace

TEST(UsbConfig, AlternateSettingsAndPacketSizes) {
    auto cfg = ConfigDescriptor(1, 2,
                                Cat({InterfaceDescriptor(0, 0, 2), EndpointDescriptor(0x01, 2, 0x0200), kClassDesc,
                                     EndpointDescriptor(0x81, 2, 0x0200), InterfaceDescriptor(0, 1, 3),
                                     EndpointDescriptor(0x02, 2, 0x0040), EndpointDescriptor(0x83, 1, 0x1400),
                                     EndpointDescriptor(0x84, 3, 0x0840), InterfaceDescriptor(1, 0, 0)}));
    CUsbConfig c(nullptr, cfg.data(), cfg.size());
    ASSERT_EQ(c.AltInterfaces, 3);
    EXPECT_EQ(c.wTotalLength, cfg.size());
    // The count in an interface covers the settings that share its number, here 2, 2 and 1, while
    // the configuration's count of 3 covers them all.
    EXPECT_EQ(c.Interfaces[0]->EndpointsFound, 2);
    EXPECT_EQ(c.Interfaces[0]->AltInterfaces, 2);
    EXPECT_EQ(c.Interfaces[1]->bAlternateSetting, 1);
    EXPECT_EQ(c.Interfaces[1]->AltInterfaces, 2);
    EXPECT_EQ(c.Interfaces[2]->bInterfaceNumber, 1);
    EXPECT_EQ(c.Interfaces[2]->AltInterfaces, 1);
    // EndPoints[1] is the first endpoint described. Bits 0 to 10 of wMaxPacketSize hold the bytes
    // and bits 11 to 12 the extra transactions: 0x1400 is 1024 with 2 extra, so 1024 * 3 = 3072,
    // and 0x0840 is 64 with 1 extra, so 128.
    struct {
        CUsbEndPoint* ep;
        int maxPacket;
        bool in;
    } cases[] = {
        {c.Interfaces[0]->EndPoints[1], 512, false},
        {c.Interfaces[0]->EndPoints[2], 512, true},
        {c.Interfaces[1]->EndPoints[2], 3072, true},  // 1024 bytes, two extra transactions
        {c.Interfaces[1]->EndPoints[3], 128, true},   // 64 bytes, one extra
    };
    for (const auto& k : cases) {
        ASSERT_NE(k.ep, nullptr);
        EXPECT_EQ(k.ep->MaxPktSize, k.maxPacket);
        EXPECT_EQ(k.ep->bIn, k.in);
    }
    // The transfer type in the descriptor's attributes selects the class: 1 gives isochronous, 3
    // interrupt.
    EXPECT_NE(dynamic_cast<CUsbIsoEndPoint*>(c.Interfaces[1]->EndPoints[2]), nullptr);
    EXPECT_NE(dynamic_cast<CUsbInterruptEndPoint*>(c.Interfaces[1]->EndPoints[3]), nullptr);
}

TEST(UsbConfig, MalformedDescriptorsEndTheWalk) {
    const auto good = Cat({InterfaceDescriptor(0, 0, 2), EndpointDescriptor(0x01, 2, 64), EndpointDescriptor(0x81, 2, 64)});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int interfaces;
        int endpointsOfFirst;
    };
    // A length of zero would never move the walk forward, so it has to stop there. The endpoint
    // read before it is kept.
    auto zeroLen = ConfigDescriptor(1, 1, Cat({InterfaceDescriptor(0, 0, 2), EndpointDescriptor(0x01, 2, 64),
                                               std::vector<uint8_t>{0, 5, 0x81, 2, 64, 0, 0}}));
    // The interface still counts, but an endpoint claiming 200 bytes reaches past the buffer and
    // is dropped.
    auto longLen = ConfigDescriptor(1, 1, Cat({InterfaceDescriptor(0, 0, 2), std::vector<uint8_t>{200, 5, 0x81, 2, 64, 0, 0}}));
    auto truncated = ConfigDescriptor(1, 1, good);
    // Leaves 4 of the last endpoint's 7 bytes, so only the first endpoint is complete. The walk
    // must go by the buffer size as well as wTotalLength.
    truncated.resize(truncated.size() - 3);  // wTotalLength promises more than there is
    // A descriptor needs at least its length and type bytes. Length 1 ends the walk at once, so
    // the valid interface behind it is not reached.
    auto oneByteLen = ConfigDescriptor(1, 1, Cat({std::vector<uint8_t>{1, 4}, good}));
    // Five endpoints are announced but one follows. The next interface descriptor closes the list,
    // so endpoint 0x82 must not be counted for the first interface.
    auto moreThanAnnounced = ConfigDescriptor(1, 2, Cat({InterfaceDescriptor(0, 0, 5), EndpointDescriptor(0x01, 2, 64),
                                                         InterfaceDescriptor(1, 0, 1), EndpointDescriptor(0x82, 2, 64)}));
    Case cases[] = {
        {"zero bLength", zeroLen, 1, 1},
        {"bLength past the end", longLen, 1, 0},
        {"truncated", truncated, 1, 1},
        {"bLength 1", oneByteLen, 0, 0},
        {"endpoints of the next interface", moreThanAnnounced, 2, 1},
        {"header only", std::vector<uint8_t>{9, 2, 9, 0, 0, 1, 0, 0, 0}, 0, 0},
        {"short header", std::vector<uint8_t>{9, 2, 40}, 0, 0},
    };
    for (const auto& k : cases) {
        CUsbConfig c(nullptr, k.bytes.data(), k.bytes.size());
        EXPECT_EQ(c.AltInterfaces, k.interfaces) << k.what;
        // With no interface found there is no first entry to look into.
        if (k.interfaces > 0) {
            EXPECT_EQ(c.Interfaces[0]->EndpointsFound, k.endpointsOfFirst) << k.what;
        }
    }
}

TEST(UsbConfig, SlotLimitsAndSkippedDescriptors) {
    // Announces and supplies 20 endpoints, of which 15 are kept.
    std::vector<uint8_t> many = InterfaceDescriptor(0, 0, 20);
    for (int i = 1; i <= 20; ++i) many = Cat({many, EndpointDescriptor(uint8_t(i), 2, 64)});
    auto c1 = ConfigDescriptor(1, 1, many);
    CUsbConfig a(nullptr, c1.data(), c1.size());
    ASSERT_EQ(a.AltInterfaces, 1);
    EXPECT_EQ(a.Interfaces[0]->EndpointsFound, 15);

    std::vector<uint8_t> gap = Cat({InterfaceDescriptor(0, 0, 2), EndpointDescriptor(0x01, 2, 64)});
    for (int i = 0; i < 12; ++i) gap = Cat({gap, kClassDesc});
    gap = Cat({gap, EndpointDescriptor(0x81, 2, 64)});
    auto c2 = ConfigDescriptor(1, 1, gap);
    CUsbConfig b(nullptr, c2.data(), c2.size());
    ASSERT_EQ(b.AltInterfaces, 1);
    EXPECT_EQ(b.Interfaces[0]->EndpointsFound, 1) << "a twelfth skipped descriptor leaves the rest empty";
}

// The device is set up completely before CUsbDevice is built, because passing true opens it in the
// constructor.
TEST(UsbDevice, OpensReadsIdentityAndSelectsTheDriversSetting) {
    auto backend = std::make_shared<sim::FakeUsbBackend>();
    auto dev = std::make_shared<sim::FakeUsbDevice>(0x0EFE, 0x1234, "Name0123456789ABCDEF");
    dev->deviceDescriptor = sim::DeviceDescriptor(0x0EFE, 0x1234, 3, 0x0215);
    // Setting 0 has one endpoint and setting 1 has three. EndpointCount gives one more than the
    // descriptors of the selected setting, hence 4 and later 2.
    auto cfg0 = ConfigDescriptor(1, 1,
                                 Cat({InterfaceDescriptor(0, 0, 1), EndpointDescriptor(0x81, 2, 64),
                                      InterfaceDescriptor(0, 1, 3), EndpointDescriptor(0x82, 2, 512),
                                      EndpointDescriptor(0x01, 2, 512), EndpointDescriptor(0x86, 2, 512)}));
    dev->configs = {cfg0, cfg0, cfg0};
    dev->altSetting = 1;
    backend->Add(dev);
    CUsbDevice d(backend, true);
    ASSERT_TRUE(d.IsOpen());
    EXPECT_EQ(d.VendorID, 0x0EFE);
    EXPECT_EQ(d.ProductID, 0x1234);
    EXPECT_EQ(d.BcdDevice, 0x0215);
    EXPECT_EQ(d.Product, u"Instrument");
    EXPECT_EQ(d.LanguageId, 0x0409);
    EXPECT_EQ(d.ReadDeviceName(), "Name0123456789ABCDEF");
    EXPECT_NE(d.Config(0), nullptr);
    EXPECT_NE(d.Config(1), nullptr);
    EXPECT_EQ(d.Config(2), nullptr) << "only configurations 0 and 1 are read";
    EXPECT_EQ(d.AltIntfcNum, 1);
    EXPECT_EQ(d.EndpointCount(), 4);
    ASSERT_NE(d.BulkInEndPt, nullptr);
    EXPECT_EQ(d.BulkInEndPt->Address, 0x82) << "first of its kind";
    // Setting 1 has two bulk IN endpoints, so first and last differ: BulkInEndPt is 0x82 while
    // LastEndPoint gives 0x86.
    EXPECT_EQ(d.LastEndPoint(2, true)->Address, 0x86);
    EXPECT_EQ(d.LastEndPoint(2, false)->Address, 0x01);
    // Switching must rebuild the endpoint list: setting 0 has no bulk OUT endpoint, so a pointer
    // kept from setting 1 would show here.
    EXPECT_TRUE(d.SelectAltSetting(0));
    EXPECT_EQ(d.EndpointCount(), 2);
    EXPECT_EQ(d.LastEndPoint(2, false), nullptr);
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.EndpointCount(), 0);
}

TEST(UsbDevice, RefusesWhatItCannotUse) {
    auto backend = std::make_shared<sim::FakeUsbBackend>();
    CUsbDevice none(backend, true);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Open(0));
    auto dev = std::make_shared<sim::FakeUsbDevice>(0x0EFE, 0x1);
    dev->configs = {ConfigDescriptor(1, 0, {})};  // no interface
    backend->Add(dev);
    // Passing false leaves the device unopened, so each Open below reports its own result.
    CUsbDevice d(backend, false);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_FALSE(d.Open(0));
    EXPECT_FALSE(d.Open(1)) << "index beyond the last device";
    dev->openFails = true;
    EXPECT_FALSE(d.Open(0));
}

TEST(UsbDevice, ATransferThatNeverCompletesFailsAtItsTimeout) {
    auto backend = std::make_shared<sim::FakeUsbBackend>();
    auto dev = std::make_shared<sim::FakeUsbDevice>(0x0EFE, 0x1);
    backend->Add(dev);
    CUsbDevice d(backend, true);
    ASSERT_TRUE(d.IsOpen());
    // Set after opening, so that only the transfer below hangs.
    dev->neverComplete = true;
    CUsbEndPoint* in = d.LastEndPoint(2, true);
    ASSERT_NE(in, nullptr);
    in->TimeOut = 300;
    uint8_t buf[64];
    // In and out: the bytes wanted before the call, the bytes moved after it, which is 0 on the
    // timeout.
    long len = sizeof buf;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(in->Transfer(buf, len));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 290);
    EXPECT_LT(ms, 400);
    EXPECT_EQ(len, 0);
    // The pending transfer is cancelled exactly once. Left running, it could still write to buf,
    // which lives on this stack frame.
    EXPECT_EQ(dev->Aborts(), 1);
    EXPECT_NE(in->NtStatus, 0u);

    // The same endpoint is used again after its timeout. The hang must be cleared first and len
    // set anew, since the failed call left it at 0; LastStatus then tells a stall from a timeout.
    dev->neverComplete = false;
    dev->stallBulk = true;
    len = 8;
    EXPECT_FALSE(in->Transfer(buf, len));
    EXPECT_EQ(in->LastStatus, Status::Stall);
}

TEST(UsbDevice, RealBackendEnumeratesWithoutError) {
    auto backend = MakeLibusbBackend();
    // The count depends on the machine running the test, so only its range is checked. With
    // devices attached, whether one opens is left open, as access rights may forbid it.
    const int n = backend->Count();
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 255);
    CUsbDevice d(backend, true);
    if (n == 0) {
        EXPECT_FALSE(d.IsOpen());
        EXPECT_EQ(backend->Open(0), nullptr);
    }
}
