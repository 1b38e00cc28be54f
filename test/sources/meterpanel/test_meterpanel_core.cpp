// MeterPanel's GPIB exchanges against the stand-in library.
#include "GpibLib.h"
#include "MeterPanelLink.h"
#include "gpib_fixture.h"

// The link works on the library object, so lib is declared first: it is constructed before the
// link and destroyed after it.
class MeterLinkTest : public GpibStandinTest {
protected:
    GpibLib lib{{ORVA_SIM_GPIB_PATH}};
    MeterPanelLink link{lib};
};

TEST_F(MeterLinkTest, ConnectIdentityReadingsAndDisconnect) {
    std::string text;
    ASSERT_TRUE(link.Connect(0, 1, text));
    EXPECT_EQ(text, "Device ID: SIMULATED,POWER METER,0,1.00\r\n\r\n");
    // The handle 1 that ibdev returned is the first argument of every later call. The identity
    // read asks for up to 2048 bytes.
    EXPECT_EQ(Log(), "ibdev 0 1 1 12 1 0 -> 1\nibclr 1\nibrsp 1\nibconfig 1 3 12\nibwrt 1 *IDN?\nibrd 1 2048\n");
    ASSERT_TRUE(link.Read(text));
    // The text holds the reading alone: the identity that Connect left in the same string is gone.
    EXPECT_EQ(text, "电压值:219.8 V\r\n电流值:0.452 A\r\n功率值:98.7 W\r\n");
    link.Disconnect();
    EXPECT_FALSE(link.Connected());
    const std::string log = Log();
    EXPECT_NE(log.find("ibwrt 1 :MEASURE:NORMAL:ITEM:PRESET NORMAL;:MEASURE:NORMAL:VALUE?\n"), std::string::npos);
    // The last 18 characters are 8 for "ibloc 1" and 10 for "ibonl 1 0", each with its line feed,
    // so nothing may follow these two calls.
    EXPECT_EQ(log.substr(log.size() - 18), "ibloc 1\nibonl 1 0\n") << "local control, then off line";
    EXPECT_TRUE(Messages().empty());
}

// Everything after the second comma belongs to the third value, so "3.0,4.0" stays together. With
// fewer than two commas, as in an empty text, there are not three values and the result is false.
TEST_F(MeterLinkTest, ValuesTextSplitsAtTheFirstTwoCommas) {
    std::string text;
    ASSERT_TRUE(MeterPanelLink::ShowValues("1.0,2.0,3.0,4.0", text));
    EXPECT_EQ(text, "电压值:1.0 V\r\n电流值:2.0 A\r\n功率值:3.0,4.0 W\r\n");
    EXPECT_FALSE(MeterPanelLink::ShowValues("219.8,0.452", text));
    EXPECT_FALSE(MeterPanelLink::ShowValues("", text));
}

TEST_F(MeterLinkTest, EachFailureShowsItsMessageAndConnectsNothing) {
    struct Case {
        int boards, noBoard, meter, fault, board;
        const char* message;
    } cases[] = {
        {1, 0, 1, kGpibSimNone, 3, "The board index passed to ibdev cannot be found."},
        {1, 1, 1, kGpibSimNone, 0, "GPIB board is not recognized."},
        {1, 0, 5, kGpibSimNone, 0, "Write command to the meter error!\nPlease make sure the board num and primary is right!"},
        {1, 0, 1, kGpibSimWriteFails, 0,
         "Write command to the meter error!\nPlease make sure the board num and primary is right!"},
        {1, 0, 1, kGpibSimReadFails, 0, "Get the meter's IDN error!"},
        {1, 0, 1, kGpibSimEmptyReply, 0, "Get the meter's IDN error!"},
    };
    for (const Case& c : cases) {
        Configure(c.boards, c.noBoard, c.meter, c.fault);
        ClearMessages();
        std::string text;
        EXPECT_FALSE(link.Connect(c.board, 1, text)) << c.message;
        EXPECT_FALSE(link.Connected());
        EXPECT_EQ(text, "");
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        // A device that was opened is handed back.
        const std::string log = Log();
        // Only a device that ibdev opened has a handle to release. The rows that fail at the board
        // never get one.
        if (log.find("-> 1") != std::string::npos) {
            EXPECT_NE(log.find("ibloc 1\nibonl 1 0\n"), std::string::npos) << c.message;
        }
    }
}

TEST_F(MeterLinkTest, ReadAppendsOnlyWhatWasWrittenAndRead) {
    std::string text;
    EXPECT_FALSE(link.Read(text));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please connect to the meter first!"});
    EXPECT_EQ(Log(), "") << "nothing goes to a device that is not open";

    // The link is connected once and the faults are switched under it, so each row also shows that
    // a failed read leaves the connection usable for the next.
    ASSERT_TRUE(link.Connect(0, 1, text));
    struct Case {
        int fault;
        const char* message;
    } cases[] = {{kGpibSimWriteFails, "Write command to the meter error!"},
                 {kGpibSimReadFails, "Get data from the meter error!"},
                 {kGpibSimLongReply, "Get data from the meter error!"},  // fills the 2048 bytes: may go on
                 {kGpibSimEmptyReply, "Get data from the meter error!"}};
    for (const Case& c : cases) {
        SetFault(c.fault);
        ClearMessages();
        // Emptied first, so any text found after the failed read would have come from that read.
        text.clear();
        EXPECT_FALSE(link.Read(text)) << c.message;
        EXPECT_EQ(text, "");
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }

    // A reply of another form is shown as it came, with a message.
    Configure(1, 0, 1, kGpibSimNone, "219.8,0.452");
    MeterPanelLink other(lib);
    ASSERT_TRUE(other.Connect(0, 1, text));
    ClearMessages();
    // Still true: the exchange worked and only the form is off, so the caller gets the raw reply
    // with a line end.
    ASSERT_TRUE(other.Read(text));
    EXPECT_EQ(text, "219.8,0.452\r\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{"The data from the meter is not in the expected form!"});
}

TEST_F(MeterLinkTest, AMissingLibraryIsAClearMessageAtConnect) {
    // Constructing the object with a path that does not exist reports nothing. The failure
    // surfaces at Connect, and the message gives the file name without its directory.
    GpibLib missing({m_dir + "libgpib.so"});
    MeterPanelLink nowhere(missing);
    std::string text;
    EXPECT_FALSE(nowhere.Connect(0, 1, text));
    EXPECT_EQ(Messages(), std::vector<std::string>{"The GPIB library libgpib.so can not be loaded."});
    EXPECT_FALSE(missing.Loaded());
}
