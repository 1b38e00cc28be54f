// plk's RS-232 functions through the serial-port class against a pseudo-terminal.
#include "PlkTestUtil.h"
#include "PtyDevice.h"

namespace {

using sim::LambdaDevice;
using sim::Parity;

using PlkRs232 = PlkSimTest;

// Input posts the range (3024), a position (3025) before each byte it waits for, and a closing
// position 0. Output posts no range, so a single byte gives two identical messages.
TEST_F(PlkRs232, InputPostsStartEachByteAndEnd) {
    LambdaDevice dev([](LambdaDevice& d, uint8_t b, Parity) {
        uint8_t reply[3] = {'a', 'b', 'c'};
        d.Write(reply, b == 'q' ? 3 : 2);  // 'q' gets all three, anything else two
    });
    PLK_HANDLE h = PLK_INVALID_HANDLE;
    ASSERT_EQ(plk_RS232_Open(&h, dev.Path(), 9600), 1);
    // Long limits keep a loaded machine from turning a slow reply into a failure; the short read
    // below lowers them on purpose.
    ASSERT_EQ(plk_RS232_SetReadTime(&h, 5000, 1, 5000), 1);

    ProgressRecorder out, in;
    unsigned char q = 'q';
    ASSERT_EQ(plk_RS232_Output(&h, &q, 1, &out.progress), 1);
    EXPECT_EQ(out.posted, (std::vector<PostedMessage>{{3025, 0, 0}, {3025, 0, 0}}));

    unsigned char buf[3] = {};
    ASSERT_EQ(plk_RS232_Input(&h, buf, 3, &in.progress), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    EXPECT_EQ(in.posted, (std::vector<PostedMessage>{{3024, 0, 3}, {3025, 0, 0}, {3025, 1, 0}, {3025, 2, 0},
                                                     {3025, 0, 0}}));

    // A device that sends two of three bytes: failure after the second, end message still posted,
    // the bytes read stay in the buffer.
    ProgressRecorder shortIn;
    ASSERT_EQ(plk_RS232_SetReadTime(&h, 50, 1, 50), 1);  // the third byte never comes
    unsigned char other = 'x';
    ASSERT_EQ(plk_RS232_Output(&h, &other, 1, nullptr), 1);
    unsigned char buf2[3] = {};
    EXPECT_EQ(plk_RS232_Input(&h, buf2, 3, &shortIn.progress), 0);
    EXPECT_EQ(buf2[0], 'a');
    EXPECT_EQ(buf2[1], 'b');
    EXPECT_EQ(shortIn.posted,
              (std::vector<PostedMessage>{{3024, 0, 3}, {3025, 0, 0}, {3025, 1, 0}, {3025, 0, 0}}));
    EXPECT_EQ(plk_RS232_Close(&h), 1);
    // Closing also resets the caller's handle, so a later call with it counts as a port that is
    // not open.
    EXPECT_EQ(h, PLK_INVALID_HANDLE);
}

TEST_F(PlkRs232, OutputWritesEveryByteInOrder) {
    LambdaDevice dev([](LambdaDevice&, uint8_t, Parity) {});
    PLK_HANDLE h = PLK_INVALID_HANDLE;
    ASSERT_EQ(plk_RS232_Open(&h, dev.Path(), 2400), 1);
    ProgressRecorder rec;
    // 0xFE and 0x7F check that the byte values pass through the line unchanged.
    unsigned char data[4] = {1, 2, 0xFE, 0x7F};
    ASSERT_EQ(plk_RS232_Output(&h, data, 4, &rec.progress), 1);
    plk_RS232_Close(&h);
    // The device reads on its own time, so the log is polled for up to 100 * 2 ms before it is
    // compared.
    for (int i = 0; i < 100 && dev.Bytes().size() < 4; ++i) usleep(2000);
    EXPECT_EQ(dev.Bytes(), (std::vector<uint8_t>{1, 2, 0xFE, 0x7F}));
    EXPECT_EQ(rec.posted, (std::vector<PostedMessage>{{3025, 0, 0}, {3025, 1, 0}, {3025, 2, 0}, {3025, 3, 0},
                                                      {3025, 0, 0}}));
}

// The address is decimal text: "09" goes out as 9 and "68" as 68. The handshake succeeds on the
// complement of the address, 0xF6 for 0x09, and leaves the line at space parity for the commands
// that follow.
TEST_F(PlkRs232, AddressHandshakeUsesMarkThenSpace) {
    // Answers only an address byte that came under mark parity.
    LambdaDevice dev([](LambdaDevice& d, uint8_t b, Parity p) {
        if (p == Parity::Mark) {
            uint8_t r = static_cast<uint8_t>(~b);
            d.Write(&r, 1);
        }
    });
    PLK_HANDLE h = PLK_INVALID_HANDLE;
    ASSERT_EQ(plk_RS232_Open(&h, dev.Path(), 9600), 1);
    EXPECT_EQ(plk_RS232_SetAd(&h, "09", 1), 1);
    unsigned char cmd = 0xA1;
    ASSERT_EQ(plk_RS232_Output(&h, &cmd, 1, nullptr), 1);
    // The device logs the parity it finds when the byte arrives. If SetAd changed it first, the
    // command would be logged under the wrong parity.
    for (int i = 0; i < 500 && dev.Log().size() < 2; ++i) usleep(1000);  // let it arrive before the next change
    // Without nine-bit addressing the byte goes out at no parity and is not answered.
    QuickTimeOuts();
    EXPECT_EQ(plk_RS232_SetAd(&h, "68", 0), 0);
    plk_RS232_Close(&h);
    auto log = dev.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].byte, 0x09);
    EXPECT_EQ(log[0].parity, Parity::Mark);
    EXPECT_EQ(log[1].byte, 0xA1);
    EXPECT_EQ(log[1].parity, Parity::Space);
    EXPECT_EQ(log[2].byte, 68);
    EXPECT_EQ(log[2].parity, Parity::None);
}

// An echo of 0x09 is refused because 0xF6 is expected. The second log entry proves two things: the
// address was sent once, without a retry, and the line went to space parity although the handshake
// failed.
TEST_F(PlkRs232, HandshakeFailsOnTheAddressItselfAndLeavesSpace) {
    LambdaDevice dev([](LambdaDevice& d, uint8_t b, Parity) { d.Write(&b, 1); });  // echoes, no complement
    PLK_HANDLE h = PLK_INVALID_HANDLE;
    ASSERT_EQ(plk_RS232_Open(&h, dev.Path(), 9600), 1);
    EXPECT_EQ(plk_RS232_SetAd(&h, "09", 1), 0);
    unsigned char after = 0x55;
    plk_RS232_Output(&h, &after, 1, nullptr);
    plk_RS232_Close(&h);
    for (int i = 0; i < 100 && dev.Log().size() < 2; ++i) usleep(2000);
    auto log = dev.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].parity, Parity::Space);
}

// Each call returns 0 on the invalid handle. Input still posts the range and the closing 0, so a
// progress bar is left reset, but no position for a byte that was never waited for.
TEST_F(PlkRs232, FailuresOnAPortThatIsNotOpen) {
    PLK_HANDLE h = PLK_INVALID_HANDLE;
    EXPECT_EQ(plk_RS232_Open(&h, (dir / "no-such-port").string(), 9600), 0);
    EXPECT_EQ(h, PLK_INVALID_HANDLE);
    unsigned char b = 0;
    ProgressRecorder rec;
    EXPECT_EQ(plk_RS232_Input(&h, &b, 1, &rec.progress), 0);
    EXPECT_EQ(rec.posted, (std::vector<PostedMessage>{{3024, 0, 1}, {3025, 0, 0}}));
    EXPECT_EQ(plk_RS232_SetReadTime(&h, 1, 1, 1), 0);
    EXPECT_EQ(plk_RS232_SetDCBParity(&h, 3), 0);
    EXPECT_EQ(plk_RS232_Con_485A(&h, 1, 1), 0);
    EXPECT_EQ(plk_RS232_SetAd(&h, "09", 1), 0);
}

}  // namespace
