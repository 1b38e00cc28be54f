// UsbLink's entry points against the fake backend.
#include "FakeUsb.h"
#include "UsbLink.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Gives each test a fake backend of its own and makes it the default before a USB_ function is
// called. Those functions take no handle, so the open device and the skip setting outlive a test
// unless TearDown resets them.
struct UsbLinkTest : ::testing::Test {
    void SetUp() override { usb::SetDefaultBackend(backend); }
    void TearDown() override {
        USB_Open(0, 0, 0);  // clears skip, holds nothing
        // Closes while the fake is still the default backend; the null default comes last.
        USB_Close();
        usb::SetDefaultBackend(nullptr);
    }
    std::shared_ptr<sim::FakeUsbBackend> backend = std::make_shared<sim::FakeUsbBackend>();
};

}  // namespace

// With a first argument of 1, open and close report success without touching the backend, while
// control and bulk transfers return 0.
TEST_F(UsbLinkTest, SkipOpensNothing) {
    EXPECT_EQ(USB_Open(1, 0x8001, 0x0EFE), 1);
    uint8_t b[4];
    EXPECT_EQ(USB_CM(0xB0, 0, 0, 1, 4, b), 0);
    EXPECT_EQ(USB_Input(b, 4), 0);
    EXPECT_EQ(USB_Close(), 1);
    EXPECT_EQ(backend->opens, 0);
}

TEST_F(UsbLinkTest, PicksTheMatchingDeviceAmongTwo) {
    auto head = std::make_shared<sim::FakeHead>();
    auto photometer = std::make_shared<sim::FakePhotometer>();
    // The head goes in first, so an open that simply took the first device would fail here.
    // USB_Open takes the two ids in the opposite order to FakeUsbDevice's constructor.
    backend->Add(head);
    backend->Add(photometer);
    ASSERT_EQ(USB_Open(0, 0x8001, 0x0EFE), 1);
    uint8_t b[4] = {};
    // Both arguments are wider than their fields in a control transfer: 0x1C2 goes out as 0xC2 and
    // 0x12345 as 0x2345. The fourth argument, 1, makes it a read, hence request type 0xC0 (device
    // to host, vendor).
    ASSERT_EQ(USB_CM(0x1C2, 0x12345, 0x7, 1, 4, b), 1);
    EXPECT_EQ(b[0], 0xC2);
    EXPECT_EQ(b[3], 0xC5);
    const auto reqs = photometer->Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].bmRequestType, 0xC0);
    EXPECT_EQ(reqs[0].request, 0xC2) << "low byte of the request";
    EXPECT_EQ(reqs[0].value, 0x2345) << "low 16 bits of the value";
    EXPECT_TRUE(head->Requests().empty());
    EXPECT_EQ(USB_Close(), 1);
    EXPECT_EQ(USB_CM(0xC2, 0, 0, 1, 4, b), 0) << "closed";
}

TEST_F(UsbLinkTest, NoMatchingDeviceHoldsNothing) {
    EXPECT_EQ(USB_Open(0, 0x8001, 0x0EFE), 0);
    backend->Add(std::make_shared<sim::FakeHead>());
    EXPECT_EQ(USB_Open(0, 0x8001, 0x0EFE), 0);
    uint8_t b[2];
    // The length is 0, so the failure comes from having no device and not from a short transfer.
    EXPECT_EQ(USB_CM(0xB0, 0, 0, 0, 0, b), 0);
}

TEST_F(UsbLinkTest, BulkTransfers) {
    auto dev = std::make_shared<sim::FakeUsbDevice>(0x0EFE, 0x8001);
    backend->Add(dev);
    ASSERT_EQ(USB_Open(0, 0x8001, 0x0EFE), 1);
    uint8_t in[8] = {};
    dev->QueueIn({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(USB_Input(in, 8), 1);
    EXPECT_EQ(in[7], 8);
    dev->QueueIn({9, 9, 9});
    EXPECT_EQ(USB_Input(in, 8), 0) << "fewer bytes than asked";

    // An output is one packet of 7 bytes whatever the length: 3 bytes gain four zeros, and of 10
    // bytes the last three are not sent although the call returns 1.
    uint8_t three[3] = {0xA1, 0xA2, 0xA3};
    EXPECT_EQ(USB_Output(three, 3), 1);
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(USB_Output(ten, 10), 1);
    const auto writes = dev->BulkWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0, 0, 0, 0})) << "7 bytes, zero-padded";
    EXPECT_EQ(writes[1], (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
    // A stalled bulk pipe fails the output, but the control request below still goes through. Its
    // fourth argument is 0, so the two bytes travel to the device.
    dev->stallBulk = true;
    EXPECT_EQ(USB_Output(three, 3), 0);
    uint8_t out[2] = {5, 6};
    EXPECT_EQ(USB_CM(0x10, 1, 2, 0, 2, out), 1);
    EXPECT_EQ(dev->Requests().back().data, (std::vector<uint8_t>{5, 6}));
}

TEST_F(UsbLinkTest, ARequestThatNeverCompletesFailsWithinItsTimeout) {
    auto dev = std::make_shared<sim::FakePhotometer>();
    backend->Add(dev);
    ASSERT_EQ(USB_Open(0, 0x8001, 0x0EFE), 1);
    dev->neverComplete = true;
    uint8_t b[4];
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(USB_CM(0xC2, 0, 0, 1, 4, b), 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The lower bound shows that the call really waited about two seconds and did not fail at
    // once; the upper one leaves about 100 ms for scheduling.
    EXPECT_GE(ms, 1990);
    EXPECT_LT(ms, 2100);
}

TEST(UsbLinkReal, OpensNothingWithoutAnInstrument) {
    usb::SetDefaultBackend(usb::MakeLibusbBackend());
    // The open is tried just when the libusb backend counts no device, so the test does not take
    // hold of attached hardware. The close must return 1 either way.
    if (usb::DefaultBackend()->Count() == 0) {
        EXPECT_EQ(USB_Open(0, 0x8001, 0x0EFE), 0);
    }
    EXPECT_EQ(USB_Close(), 1);
    usb::SetDefaultBackend(nullptr);
}
