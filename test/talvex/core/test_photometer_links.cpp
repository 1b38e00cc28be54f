// The heads whose link outlives one exchange or is not a serial port: the
// LUMO-2000F over serial and USB (first sample, later readings, close,
// reopening after a failure), the VRN-4000 through a stand-in of its outside
// library, and the measurement thread's start.
#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "HeadSims.h"
#include "photometer_fixture.h"

using namespace talvex;
using sim::HeadBytes;
using sim::CommandHead;
using sim::CommandHeadSim;
namespace fs = std::filesystem;

// ---- LUMO-2000F over serial ---------------------------------------------------------

class Lumo2000FTest : public PhotometerTest {
protected:
    CommandHeadSim head{CommandHead::Lumo2000F};
    void SetUp() override {
        PhotometerTest::SetUp();
        ph->m_strLmType = "LUMO-2000F";
        ph->m_strLmCom = head.Path();
        // Replies are keyed by the request byte: 'D' accepts the opening 0xBB, 0xBA fetches a
        // reading, and 'C' confirms the closing 0xBC. A test replaces just the reply it wants to
        // spoil.
        head.SetReply({0xBB}, {'D'});
        head.SetReply({0xBA}, sim::Lumo2000FReading(123.25f));
        head.SetReply({0xBC}, {'C'});
    }
};

TEST_F(Lumo2000FTest, FirstSampleLaterReadingsAndClose) {
    // With this flag at 1, Sample sends 0xBB ahead of the reading request and then clears it. At
    // 0, a sample on an open link sends 0xBA alone.
    g_bFirstSample = 1;
    float flux = 0, t = -1;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_FLOAT_EQ(flux, 123.25f);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(g_bFirstSample, 0);
    EXPECT_EQ(head.Addresses(), std::vector<int>{47});
    EXPECT_EQ(head.Requests(), (std::vector<HeadBytes>{{0xBB}, {0xBA}}));
    EXPECT_EQ(head.Baud(), 9600);
    EXPECT_TRUE(head.NoParity());  // parity off after the handshake
    EXPECT_TRUE(head.ProgramHasPortOpen());

    head.SetReply({0xBA}, sim::Lumo2000FReading(7.5f));
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_FLOAT_EQ(flux, 7.5f);
    // The request list is not cleared between the samples, so the second one added a single 0xBA.
    // The handshake count staying at 1 shows that the link was kept rather than reopened.
    EXPECT_EQ(head.Requests(), (std::vector<HeadBytes>{{0xBB}, {0xBA}, {0xBA}}));
    EXPECT_EQ(head.Handshakes(), 1);

    EXPECT_EQ(ph->CloseLumo2000F(), 1);
    EXPECT_EQ(head.Requests().back(), HeadBytes{0xBC});
    EXPECT_FALSE(head.ProgramHasPortOpen());
    EXPECT_EQ(ph->m_bLumoSerialOpen, 0);
    // A wrong answer to the close still closes the port, and says so.
    head.SetReply({0xBC}, {'X'});
    EXPECT_EQ(ph->CloseLumo2000F(), 0);
    EXPECT_FALSE(head.ProgramHasPortOpen());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Lumo2000FTest, FailuresCloseAndTheNextRequestReopens) {
    g_bFirstSample = 1;
    // 'N' in place of 'D' refuses the opening, so the sample must fail and leave no port open
    // behind it.
    head.SetReply({0xBB}, {'N'});
    float flux = -1, t = 0;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_FALSE(head.ProgramHasPortOpen());

    // The flag is set again so that the next sample starts a run, whatever the refused opening
    // left in it.
    g_bFirstSample = 1;
    head.SetReply({0xBB}, {'D'});
    // Three ways to be no reading: a first byte other than 'E', a correct frame whose value is not
    // a number, and a frame cut off after three bytes. After each one flux must still hold its -1.
    const HeadBytes bad[] = {sim::Lumo2000FReading(1.0f, 'F'), sim::Lumo2000FReading(std::nanf("")),
                         HeadBytes{'E', 0x3F, 0x80}};
    for (const HeadBytes& b : bad) {
        head.SetReply({0xBA}, b);
        EXPECT_EQ(ph->Sample(&flux, &t), 0);
        EXPECT_EQ(flux, -1);
    }
    // Nothing is reset by hand after the bad readings. Sample itself has to bring the link back,
    // and then leave it open as after any good reading.
    head.SetReply({0xBA}, sim::Lumo2000FReading(2.0f));
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_EQ(flux, 2.0f);
    EXPECT_TRUE(head.ProgramHasPortOpen());
}

// The simulator's path is configured and a reply to 0xBC is ready, so an empty request list shows
// that the head type alone stops the close. It still returns 1, so the end of a run can call it
// for any head.
TEST_F(Lumo2000FTest, TheEndOfARunOfAnotherHeadTouchesNoPort) {
    ph->m_strLmType = "ZEL-80";
    EXPECT_EQ(ph->CloseLumo2000F(), 1);
    EXPECT_TRUE(head.Requests().empty());
}

// ---- LUMO-2000F over USB ------------------------------------------------------------

namespace {

// Records what the driver asks of the USB layer and shapes the answers. The tests change its
// fields between samples to spoil one step at a time.
struct FakeLumoUsb {
    std::vector<std::array<int, 3>> opens;  // skip, product, vendor
    int closes = 0;
    std::vector<std::array<long, 5>> requests;  // request, value, index, dirIn, length
    bool failOpen = false;
    bool failRequests = false;
    uint8_t first = 'E';
    float flux = 55.5f;
};
// The callbacks below capture nothing and reach the fake through this pointer. It must be set
// before the first USB call and stay valid until the last one.
FakeLumoUsb* g_usb = nullptr;

UsbCalls FakeCalls() {
    UsbCalls c;
    c.Open = [](int skip, int product, int vendor) {
        g_usb->opens.push_back({skip, product, vendor});
        return g_usb->failOpen ? 0 : 1;
    };
    c.Close = [] {
        ++g_usb->closes;
        return 1;
    };
    c.CM = [](int request, int value, int index, int dirIn, long length, unsigned char* b) {
        // Recorded before the failure check, so refused requests are listed too. A refused request
        // leaves the caller's buffer untouched.
        g_usb->requests.push_back({request, value, index, dirIn, length});
        if (g_usb->failRequests) return 0;
        // 0xBA gets a reading built from flux and first, 0xBB gets 'D', and any other request gets
        // 'C'. The copy is cut to the length asked for, so a short request cannot overrun the
        // caller's buffer.
        const HeadBytes reply = request == 0xBA ? sim::Lumo2000FReading(g_usb->flux, g_usb->first)
                                            : HeadBytes{uint8_t(request == 0xBB ? 'D' : 'C')};
        std::memcpy(b, reply.data(), std::min<size_t>(reply.size(), size_t(length)));
        return 1;
    };
    return c;
}

}  // namespace

TEST_F(PhotometerTest, Lumo2000FOverUsb) {
    FakeLumoUsb usb;
    g_usb = &usb;
    ph->m_usb = FakeCalls();
    ph->m_strLmType = "LUMO-2000F";
    g_bLumoUsb = 1;
    g_bFirstSample = 1;
    float flux = 0, t = 0;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_FLOAT_EQ(flux, 55.5f);
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    // Two samples share one open. The opening request asks for one byte, each reading for five:
    // the 'E' and the four bytes of the float.
    EXPECT_EQ(usb.opens, (std::vector<std::array<int, 3>>{{0, 0x8001, 0x0EFE}}));
    EXPECT_EQ(usb.requests, (std::vector<std::array<long, 5>>{
                                {0xBB, 0, 0, 1, 1}, {0xBA, 1, 0x20, 1, 5}, {0xBA, 1, 0x20, 1, 5}}));
    EXPECT_EQ(ph->CloseLumo2000F(), 1);
    EXPECT_EQ(usb.requests.back(), (std::array<long, 5>{0xBC, 0, 0, 1, 1}));
    EXPECT_EQ(usb.closes, 0);  // the device stays open

    // A reading without 'E' lets the device go; the next request opens it again.
    usb.first = 'X';
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(usb.closes, 1);
    usb.first = 'E';
    usb.flux = 9.0f;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    EXPECT_EQ(flux, 9.0f);
    // One open came from the first sample and one from the sample after the 'X'. The 0xBC close in
    // between added none, because it had not released the device.
    EXPECT_EQ(usb.opens.size(), 2u);
    usb.failRequests = true;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(usb.closes, 2);
    // The failed request has just released the device, so this sample must open it again and meets
    // the refusal. Flux keeps the 9.0 of the last good reading.
    usb.failOpen = true;
    usb.failRequests = false;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(flux, 9.0f);
    // The photometer goes first, while usb and g_usb are still valid, because any call it makes
    // through m_usb on its way out would follow that pointer.
    ph.reset();
    g_usb = nullptr;
}

// ---- VRN-4000 -----------------------------------------------------------------------

class Vrn4000Test : public PhotometerTest {
protected:
    using Set_t = void (*)(const float*, int);
    using Calls_t = int (*)();
    using Range_t = int (*)(int);
    void* lib = nullptr;
    void SetUp() override {
        PhotometerTest::SetUp();
        fs::create_symlink(std::string(VRN4_SIM_DIR) + kVrn4Library, m_dir + kVrn4Library);
        // Loading the same file again yields the same library instance, so values set through this
        // handle are the ones the photometer's calls see.
        lib = dlopen((m_dir + kVrn4Library).c_str(), RTLD_NOW | RTLD_LOCAL);
        // A failure here skips the test body but not TearDown, which is why TearDown checks lib
        // before closing it.
        ASSERT_NE(lib, nullptr);
        ph->m_strLmType = "VRN-4000";
        // Range 1 is the unit. Range 0 divides by m_fK12, and range 3 multiplies by m_fK23 and
        // m_fK34. A count of 52001 in range 3 gives (52001 - 400) x 5 x 2 x 2 = 1032020, the last
        // 2 being m_fFluxK[1].
        ph->m_fZero[0] = 100, ph->m_fZero[1] = 200, ph->m_fZero[2] = 300, ph->m_fZero[3] = 400;
        ph->m_fK12 = 10, ph->m_fK23 = 5, ph->m_fK34 = 2;
        ph->m_fFluxK[1] = 2;
    }
    void TearDown() override {
        if (lib) dlclose(lib);
        PhotometerTest::TearDown();
    }
    void Set(std::array<float, 4> ad, int result = 1) { reinterpret_cast<Set_t>(dlsym(lib, "Vrn4Sim_Set"))(ad.data(), result); }
    // Lists the range of each recorded call in order, so a range read twice appears twice. The
    // tests expect only the calls since the last Set.
    std::vector<int> Ranges() {
        std::vector<int> r;
        const int n = reinterpret_cast<Calls_t>(dlsym(lib, "Vrn4Sim_Calls"))();
        for (int i = 0; i < n; ++i) r.push_back(reinterpret_cast<Range_t>(dlsym(lib, "Vrn4Sim_Range"))(i));
        return r;
    }
};

TEST_F(Vrn4000Test, RangesAndConversions) {
    const struct {
        int start;
        std::array<float, 4> ad;
        int end;
        std::vector<int> calls;
        float flux;
    } cases[] = {
        {0, {60000, 30000, 0, 0}, 1, {0, 1, 1}, (30000 - 200) * 2.0f},  // a new range is read twice
        {3, {0, 0, 0, 52001}, 3, {3}, (52001 - 400) * 2 * 5 * 2.0f},    // the top range stands
        {0, {3000, 0, 0, 0}, 0, {0}, (3000 - 100) / 10.0f * 2},         // so does the bottom
        {0, {50, 0, 0, 0}, 0, {0}, 0.0f},                               // below the zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Both fields get the start range. If they differed, the start would count as a new range
        // and be read twice.
        ph->m_nVrnRange = ph->m_nVrnLastRange = c.start;
        Set(c.ad);
        float flux = -1, t = -1;
        ASSERT_EQ(ph->Sample(&flux, &t), 1);
        EXPECT_EQ(ph->m_nVrnRange, c.end);
        EXPECT_EQ(Ranges(), c.calls);
        EXPECT_FLOAT_EQ(flux, c.flux);
    }
    // A result of 0 makes the library call itself fail. The counts are ordinary, so they cannot be
    // the cause of the failure.
    Set({10000, 10000, 10000, 10000}, 0);
    float flux = -1, t = -1;
    EXPECT_EQ(ph->Sample(&flux, &t), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Communication fail!"});
}

TEST_F(Vrn4000Test, MissingFilesGiveDefaultsAndAMissingLibraryFails) {
    // Neither calibration file exists, yet loading succeeds: each missing file is told, and
    // defaults replace the values set in SetUp.
    EXPECT_EQ(ph->LoadRangeCal(), 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Open the file fail!", "Open the file 'Flux.cal' fail!"}));
    EXPECT_EQ(ph->m_fFluxK[1], 1.0f);
    EXPECT_EQ(ph->m_fK23, 10.0f);
    ph->m_nVrnRange = ph->m_nVrnLastRange = 1;
    Set({0, 20000, 0, 0});
    float flux = 0, t = 0;
    ASSERT_EQ(ph->Sample(&flux, &t), 1);
    // Range 1 now has zero 0 and factor 1, so the count passes unchanged. The values of SetUp
    // would have given (20000 - 200) x 2 = 39600.
    EXPECT_FLOAT_EQ(flux, 20000.0f);

    ClearMessages();
    g_strAppPath = m_dir + "elsewhere/";
    // A fresh photometer is needed because ph has already used its library. This one has to look
    // for it under the changed path.
    CPhotometer other(talvex_test::FastForm());
    other.m_strLmType = "VRN-4000";
    EXPECT_EQ(other.Sample(&flux, &t), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Communication fail!"});
}

// ---- the measurement thread ---------------------------------------------------------

TEST_F(PhotometerTest, StartThreadRunsTheProcedureOnItsOwnThread) {
    std::atomic<int> runs{0};
    std::thread::id seen;
    // Set before the start, because the procedure loops on it. At 0 the thread could end before
    // the checks for a running thread and a refused second start.
    g_bTestRun = 1;
    ASSERT_EQ(ph->StartThread([&](CPhotometer* p) {
        EXPECT_EQ(p, ph.get());
        seen = std::this_thread::get_id();
        while (g_bTestRun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++runs;
        return 0;
    }), 1);
    EXPECT_TRUE(ph->ThreadRunning());
    EXPECT_EQ(ph->StartThread([](CPhotometer*) { return 0; }), 0);  // one at a time
    g_bTestRun = 0;
    // The plain variable seen is written by the thread, so it may be read only after this join.
    ph->JoinThread();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(seen, std::this_thread::get_id());
    EXPECT_FALSE(ph->ThreadRunning());
    // A second run after the first ended.
    g_bTestRun = 0;
    ASSERT_EQ(ph->StartThread([&](CPhotometer*) { return ++runs; }), 1);
    ph->JoinThread();
    EXPECT_EQ(runs, 2);
}
