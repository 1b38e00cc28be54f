// Every type name reads the values its simulator was given, through the real
// serial-port class on a pseudo-terminal.
#include <memory>

#include "MeterSim.h"
#include "Qw4000Sim.h"
#include "RvzSourceSim.h"
#include "SupplyTestUtil.h"

namespace {

using sim::Family;
using sim::MeterSim;
using sim::MeterValues;

struct Expected {
    float U, I, P, PF;
    float tolerance;  // text fields carry a few digits only
};

Expected ExpectedFor(const sim::TypeSpec& t, const MeterValues& v) {
    const std::string name = t.name;
    if (name == "ZJ Series" || name == "ZJ(9BITS)" || name == "ZJ5010") return {v.U, v.I, v.U * v.I, 1.0f, 1e-4f};
    if (name == "MeterPanel") return {v.U, v.I, v.P, v.P / (v.U * v.I), 1e-4f};
    // The fixed 0.93 depends on the default PF of MeterValues, so changing that default means
    // changing this number too.
    if (name == "QW9822") return {v.U, v.I, v.P, 0.93f, 1e-4f};  // two decimals of PF
    return {v.U, v.I, v.P, v.PF, 1e-5f};
}

class SupplyTypesTest : public SupplySimTest, public ::testing::WithParamInterface<sim::TypeSpec> {};

TEST_P(SupplyTypesTest, ReadsTheInjectedValues) {
    const sim::TypeSpec& t = GetParam();
    MeterValues v;
    Reading r;
    int result = 1;
    if (t.family == Family::QW4000) {
        sim::Qw4000Sim dev(9, 1);
        dev.Inject(0, v.U), dev.Inject(4, v.I), dev.Inject(8, v.P), dev.Inject(11, v.PF);
        // This family is read through a COM name that the fixture maps to the pseudo-terminal; the
        // other branch hands Get the terminal's path directly.
        MapPorts({{12, dev.Path()}});
        result = Get("COM12", t.name, r);
        EXPECT_TRUE(dev.AddressesUnderMark());
        EXPECT_TRUE(dev.CommandsUnderSpace());
        EXPECT_FALSE(dev.ProgramHasPortOpen());
    } else {
        MeterSim dev(t.name, v);
        result = Get(dev.Path(), t.name, r);
        EXPECT_EQ(dev.Requests(), 1);
        EXPECT_EQ(dev.BadRequests(), 0) << "a request other than the instrument's own";
        EXPECT_EQ(dev.WrongParityBytes(), 0) << "a byte arrived under the wrong parity";
        // A type with an address must open with that byte under mark parity, which the simulator
        // counts as one handshake. A negative address means no addressing, and then no byte may
        // carry parity.
        if (t.address >= 0) {
            EXPECT_EQ(dev.Handshakes(), 1);
            auto log = dev.Log();
            // Stops the test here, because log[0] must not be read from an empty log.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log[0].byte, t.address);
            EXPECT_EQ(log[0].parity, sim::Parity::Mark);
            for (size_t i = 1; i < log.size(); ++i)
                EXPECT_EQ(log[i].parity, t.family == Family::BT2402 ? sim::Parity::Mark : sim::Parity::Space) << i;
        } else {
            for (const auto& b : dev.Log()) EXPECT_EQ(b.parity, sim::Parity::None);
        }
        EXPECT_FALSE(dev.ProgramHasPortOpen());
    }
    ASSERT_EQ(result, 0) << t.name;
    Expected e = ExpectedFor(t, v);
    EXPECT_EQ(r.kind, t.kind);
    EXPECT_NEAR(r.U, e.U, e.tolerance * 10);
    EXPECT_NEAR(r.I, e.I, e.tolerance);
    EXPECT_NEAR(r.P, e.P, e.tolerance * 10);
    EXPECT_NEAR(r.PF, e.PF, e.tolerance);
    // Only kind 2 carries x1 and x4. Block types write zeros there, while the rest must leave the
    // -1 the reading started with.
    if (t.kind == 2) {
        EXPECT_EQ(r.x1, v.x1);
        EXPECT_EQ(r.x4, v.x4);
    } else if (t.family == Family::Block) {
        EXPECT_EQ(r.x1, 0.0f);
        EXPECT_EQ(r.x4, 0.0f);
    } else {
        EXPECT_EQ(r.x1, -1.0f) << "x1..x4 stay untouched";
    }
    EXPECT_TRUE(messages.empty());
}

// GVK is left out because it needs another simulator and keeps state between readings; its own
// test below covers it.
std::vector<sim::TypeSpec> TypesButGVK() {
    std::vector<sim::TypeSpec> out;
    for (const auto& t : sim::SupplyTypes())
        if (t.family != Family::GVK) out.push_back(t);
    return out;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, SupplyTypesTest, ::testing::ValuesIn(TypesButGVK()),
                         [](const ::testing::TestParamInfo<sim::TypeSpec>& info) {
                             // Googletest accepts only letters, digits and underscores in a
                             // parameter name, and the names must differ. "ZJ(9BITS)" becomes
                             // "ZJ_9BITS_".
                             std::string n;
                             for (char c : std::string(info.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

using SupplyLibGVK = SupplySimTest;

// The GVK source: once per load it is switched to remote, then read on the port
// its caller names (address 27, 2400 baud stay the link's own).
TEST_F(SupplyLibGVK, RemoteOnceThenReadingsOnTheCallersPort) {
    // One simulator serves all the calls, so its counters add up over the whole test.
    sim::RvzSourceSim dev;
    dev.SetReading("22.50", "0.250", "5.500", "0.925");
    MapPorts({{4, dev.Path()}});
    Reading r;
    ASSERT_EQ(Get("COM4", "GVK1010B", r), 0);
    EXPECT_EQ(r.kind, 1);
    EXPECT_FLOAT_EQ(r.U, 22.5f);
    EXPECT_FLOAT_EQ(r.I, 0.25f);
    EXPECT_FLOAT_EQ(r.P, 5.5f);
    EXPECT_FLOAT_EQ(r.PF, 0.925f);
    EXPECT_EQ(dev.RemoteCommands(), 1);
    EXPECT_EQ(dev.Readings(), 1);
    EXPECT_EQ(dev.WrongParityBytes(), 0);

    dev.SetReading("-0.10", "1.500", "00000", "1.000");
    Reading r2;
    ASSERT_EQ(Get("COM4", "GVK1010B", r2), 0);
    EXPECT_EQ(dev.RemoteCommands(), 1) << "the second reading sends no remote command";
    EXPECT_EQ(r2.U, 0.0f) << "negative values become 0";
    EXPECT_FLOAT_EQ(r2.I, 1.5f);

    dev.fault = sim::RvzSourceSim::Fault::ShortReading;
    EXPECT_EQ(Get("COM4", "GVK1010B", r2), 1);
    dev.fault = sim::RvzSourceSim::Fault::WrongAck;
    EXPECT_EQ(Get("COM4", "GVK1010B", r2), 1);
    dev.fault = sim::RvzSourceSim::Fault::NoAddressReply;
    EXPECT_EQ(Get("COM4", "GVK1010B", r2), 1);
    // Five calls were made but four readings counted, so one of the failed calls ends before the
    // simulator counts a reading.
    EXPECT_EQ(dev.Readings(), 4);
    EXPECT_FALSE(dev.ProgramHasPortOpen());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
