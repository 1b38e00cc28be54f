// The System Setup pages offscreen: their rules, their copies that reach the
// sheet's values only on OK, their device commands off the user-interface
// thread with the wait cursor ending on every way out, and screenshots of
// every page in both languages.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "AppGlobals.h"
#include "LedTempCtrl.h"
#include "Serial.h"
#include "SpecDevices.h"
#include "StationSims.h"
#include "SupplyLib.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "setup/Setup1.h"
#include "setup/Setup2.h"
#include "setup/Setup3.h"
#include "setup/Setup4.h"
#include "setup/Setup5.h"
#include "setup/SystemSetupSheet.h"
#include "mx100_standin.h"
#include "testsupport/dialog_fixture.h"
#include "ui/UiLanguage.h"

namespace {

// The wheel positions the pages asked for (from the command worker).
struct WheelLog {
    // Guards `moves`: the page's command worker appends to it while the test thread empties it
    // with Take().
    std::mutex mutex;
    std::vector<int> moves;
    // Atomic because a test sets it from its own thread while the worker may be reading it. Zero
    // means no wait; SheetDoesNotClose uses 300 to keep a command running long enough to act on
    // the sheet.
    std::atomic<int> delayMs{0};
    std::function<int(int)> Mover() {
        // The function holds a pointer to this log, so the log must outlive any page that can
        // still call it. The 1 it returns reports success to the page.
        return [this](int position) {
            // The wait comes before the lock, so Take() is not held up by a slow move, and a move
            // is logged when it ends, not when it is asked for.
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            std::lock_guard<std::mutex> l(mutex);
            moves.push_back(position);
            return 1;
        };
    }
    std::vector<int> Take() {
        std::lock_guard<std::mutex> l(mutex);
        // Hands over the moves and leaves the list empty, so two calls in a row never report the
        // same move. Tests also call it to drop the move made when a page opens.
        return std::exchange(moves, {});
    }
};

// The values and the wheel log are members while the pages are locals of the test body. The pages
// are therefore destroyed first, and their pointers to the values and the log stay valid for as
// long as they live.
class SetupPagesTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
        // The interface reads the language through this pointer, so a test changes language just
        // by assigning g_bEnglish before it opens a page.
        orva::BindUiLanguage(&g_bEnglish);
        // Device code sleeps through this hook; an empty function takes its pauses out of the
        // tests. The wheel's own delay does not use the hook and still counts.
        SetDeviceSleep([](int) {});
        v.context.moveWheel = wheel.Mover();
        v.context.angleNames = {"0.1", "2.0"};
    }
    void TearDown() override {
        // The sleep hook and the language pointer are shared by the whole process, so they are put
        // back here before the base class cleans up.
        SetDeviceSleep(nullptr);
        orva::BindUiLanguage(nullptr);
        DialogTest::TearDown();
    }
    // A page bound to the values, shown and initialised as the sheet would.
    template <class Page>
    std::unique_ptr<Page> Open() {
        auto page = std::make_unique<Page>();
        // Bind comes before OnSetActive, since the page fills its controls from the values. With
        // the attenuator page this also starts a wheel command, which is why tests wait with
        // Idle() straight after opening.
        page->Bind(&v);
        page->show();
        page->OnSetActive();
        QApplication::processEvents();
        return page;
    }
    // Leaves the page with OK: check, then apply.
    template <class Page>
    bool Ok(Page& page) {
        // A refused check returns before OnOK, so the values stay as they were and the page
        // remains open with its controls as typed.
        if (!page.OnKillActive()) return false;
        page.OnOK();
        return true;
    }
    static bool Idle(CSetupPage& page) {
        // The worker's end alone is not enough: the events it posted to this thread still have to
        // run before messages, enabled buttons and the cursor are up to date. They are processed
        // even after a timeout, and a wait cursor left behind makes the result false.
        const bool idle = page.Runner().WaitIdle(5000);
        QApplication::processEvents();
        return idle && QApplication::overrideCursor() == nullptr;
    }
    static void Type(QLineEdit* e, const QString& text) {
        // QLineEdit sends textEdited for a user's typing but not for setText, so it is emitted by
        // hand. Tests use this helper where the page reacts to the edit itself, and plain setText
        // where it reads the field later.
        e->setText(text);
        emit e->textEdited(text);
    }

    SystemSetupValues v;
    WheelLog wheel;
};

}  // namespace

// ---- test settings

TEST_F(SetupPagesTest, ModeListFollowsTheHeadAndTheCaller) {
    struct Case {
        float wl1, wl2;
        int fromService, mode;
        int entries;
        bool enabled;
        int saved;
    };
    const Case cases[] = {
        {200, 400, 0, 1, 1, false, 0},  // the ultraviolet head: fast only
        {380, 780, 0, 2, 3, true, 2},
        {380, 780, 1, 2, 2, true, 0},  // from a service dialog: no typical mode
        {380, 780, 1, 1, 2, true, 1},
    };
    for (const Case& c : cases) {
        v.context.headWL1 = c.wl1;
        v.context.headWL2 = c.wl2;
        v.context.fromService = c.fromService;
        v.context.typicalNames = {"warm"};
        // The stored mode may not be in the list that results. In the third case mode 2 meets a
        // list of two entries, so the page falls back to 0 and saves that; in the fourth, mode 1
        // still fits and is kept.
        v.test.mode = c.mode;
        auto page = Open<CSetup3>();
        auto* modes = Child<QComboBox>(*page, "1133");
        EXPECT_EQ(modes->count(), c.entries) << c.wl1 << " " << c.fromService;
        EXPECT_EQ(modes->isEnabled(), c.enabled);
        ASSERT_TRUE(Idle(*page));
        ASSERT_TRUE(Ok(*page));
        EXPECT_EQ(v.test.mode, c.saved);
    }
    // Messages are not cleared between the cases, so this covers all four: falling back to another
    // mode happens silently.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SetupPagesTest, TypicalModeWithoutSamplesIsRefusedWithItsMessage) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        ClearMessages();
        v.test.mode = 0;
        auto page = Open<CSetup3>();
        auto* modes = Child<QComboBox>(*page, "1133");
        // Index 2 is the typical mode. No sample names were given, so the page answers within this
        // call: one message, the choice back to 0 and the sample list disabled.
        modes->setCurrentIndex(2);
        EXPECT_EQ(Messages(), std::vector<std::string>{english ? "Can't test before you have a typical calibration!"
                                                              : "您还没有典型样品定标数据，不能开始典型测试!"});
        EXPECT_EQ(modes->currentIndex(), 0);
        EXPECT_FALSE(Child<QComboBox>(*page, "1134")->isEnabled());
        ASSERT_TRUE(Idle(*page));
    }
}

TEST_F(SetupPagesTest, AttenuatorMovesTheWheelAtOnceAndTheEngineValueOnlyOnOk) {
    v.context.headWL2 = 1100;  // above 780 nm: the weak attenuator only
    v.test.bAtt = 1;
    // Choice 0 would normally ask for wheel position 2. The head reaches 1100 nm, so the page
    // takes the weak attenuator instead and the wheel goes to 3.
    v.test.iAtt = 0;
    auto page = Open<CSetup3>();
    ASSERT_TRUE(Idle(*page));
    EXPECT_EQ(wheel.Take(), std::vector<int>{3});
    EXPECT_TRUE(Child<QRadioButton>(*page, "1147")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(*page, "1146")->isEnabled());
    // The mode list is locked while the attenuator is on and is released again when the box is
    // cleared below.
    EXPECT_FALSE(Child<QComboBox>(*page, "1133")->isEnabled());

    Child<QCheckBox>(*page, "1140")->click();
    ASSERT_TRUE(Idle(*page));
    // Position 1 is the wheel without attenuator. The move is made at once, although the stored
    // bAtt stays 1 until OK.
    EXPECT_EQ(wheel.Take(), std::vector<int>{1});
    EXPECT_TRUE(Child<QComboBox>(*page, "1133")->isEnabled());
    EXPECT_EQ(v.test.bAtt, 1) << "the sheet's values wait for OK";
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.test.bAtt, 0);
}

TEST_F(SetupPagesTest, AttenuatorChoiceOnAHeadUpTo780) {
    auto page = Open<CSetup3>();
    ASSERT_TRUE(Idle(*page));
    // Opening the page moves the wheel even with the attenuator off. Taking that move here lets
    // the list checked below start with the first click.
    EXPECT_EQ(wheel.Take(), std::vector<int>{1});
    EXPECT_FALSE(Child<QRadioButton>(*page, "1146")->isEnabled());
    Child<QCheckBox>(*page, "1140")->click();
    ASSERT_TRUE(Idle(*page));
    Child<QRadioButton>(*page, "1147")->click();
    ASSERT_TRUE(Idle(*page));
    Child<QRadioButton>(*page, "1146")->click();
    ASSERT_TRUE(Idle(*page));
    // Switching on gives 2, the weak choice 3, the strong one 2 again. Waiting after each click
    // keeps the moves in this order. The extra parentheses keep the macro from splitting the list
    // at its commas.
    EXPECT_EQ(wheel.Take(), (std::vector<int>{2, 3, 2}));
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.test.bAtt, 1);
    EXPECT_EQ(v.test.iAtt, 0);
}

TEST_F(SetupPagesTest, TriggerQuantityLightSourceAndListCalibrationRules) {
    v.context.edition = 2;
    v.context.multiCalOption = 1;
    v.test.mode = 1;
    v.test.useListCal = 1;
    v.test.listCalSele = 7;
    auto page = Open<CSetup3>();
    ASSERT_TRUE(Idle(*page));
    // Entries 0 to 100, so an entry's index is also its number: the stored choice 7 is the item
    // "007".
    EXPECT_EQ(Child<QComboBox>(*page, "1243")->count(), 101);
    EXPECT_EQ(Child<QComboBox>(*page, "1243")->itemText(0), "000: Def");
    EXPECT_EQ(Child<QComboBox>(*page, "1243")->itemText(7), "007");
    EXPECT_EQ(Child<QComboBox>(*page, "1187")->itemText(1), "2.0 Deg");

    // The stored mode is 1; the trigger forces 0, and that is what OK saves.
    Child<QCheckBox>(*page, "1158")->click();  // trigger on: fast mode, fixed
    EXPECT_EQ(Child<QComboBox>(*page, "1133")->currentIndex(), 0);
    EXPECT_FALSE(Child<QComboBox>(*page, "1133")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*page, "1024")->isEnabled());
    EXPECT_FALSE(Child<QRadioButton>(*page, "1025")->isEnabled()) << "output only from edition 3";
    Child<QCheckBox>(*page, "1140")->click();  // attenuator on and off again: trigger still holds the mode
    Child<QCheckBox>(*page, "1140")->click();
    ASSERT_TRUE(Idle(*page));
    EXPECT_FALSE(Child<QComboBox>(*page, "1133")->isEnabled());

    // The quantity decides which field applies: intensity opens 1103 and locks the angle list,
    // luminance does the reverse.
    Child<QComboBox>(*page, "1008")->setCurrentIndex(3);  // intensity
    EXPECT_TRUE(Child<QLineEdit>(*page, "1103")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(*page, "1187")->isEnabled());
    Child<QComboBox>(*page, "1008")->setCurrentIndex(4);  // luminance
    EXPECT_FALSE(Child<QLineEdit>(*page, "1103")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(*page, "1187")->isEnabled());
    Child<QComboBox>(*page, "1009")->setCurrentIndex(1);  // phosphor
    // The quantity is locked but not reset: luminance, index 4, is still saved as testType after
    // OK.
    EXPECT_FALSE(Child<QComboBox>(*page, "1008")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(*page, "1234")->isEnabled());

    Child<QCheckBox>(*page, "1245")->click();  // list calibration off: entry 0
    EXPECT_EQ(Child<QComboBox>(*page, "1243")->currentIndex(), 0);
    EXPECT_FALSE(Child<QComboBox>(*page, "1243")->isEnabled());
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.test.bTrig, 1);
    EXPECT_EQ(v.test.mode, 0);
    EXPECT_EQ(v.test.testType, 4);
    EXPECT_EQ(v.test.lamp, 1);
    EXPECT_EQ(v.test.useListCal, 0);
    EXPECT_EQ(v.test.listCalSele, 0);
}

TEST_F(SetupPagesTest, AutoLimitOutsideItsRangeKeepsThePage) {
    auto page = Open<CSetup3>();
    ASSERT_TRUE(Idle(*page));
    Child<QLineEdit>(*page, "1102")->setText("500");
    Child<QLineEdit>(*page, "1202")->setText("780");
    // 500 lies below the lower bound of 1000. The check is called directly, without OnOK, so that
    // the same page can be corrected and left normally afterwards.
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number between 1000 and 60000."});
    Child<QLineEdit>(*page, "1102")->setText("5000");
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.test.autoLimit, 5000);
    EXPECT_FLOAT_EQ(v.test.wl1, 780) << "the page takes the range as typed; the exchange orders it";
}

// ---- timed test

TEST_F(SetupPagesTest, TimedListCountAndTimesAreEditedOnTheCopy) {
    v.timed.times = {1, 2, 3};
    auto page = Open<CSetup4>();
    auto* list = Child<QTableWidget>(*page, "1038");
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(Child<QLineEdit>(*page, "1009")->text(), "1");

    Type(Child<QLineEdit>(*page, "1241"), "5");
    Type(Child<QLineEdit>(*page, "1009"), "30");
    Child<QPushButton>(*page, "1248")->click();
    // The count goes from 3 to 5, and the two new rows take the time in the field, 30. The old
    // rows keep theirs.
    EXPECT_EQ(list->rowCount(), 5);
    // Row numbers are shown from 1, so row index 4 reads 5; the leading blanks are part of the
    // cell's text.
    EXPECT_EQ(list->item(4, 0)->text(), "  5");
    EXPECT_EQ(list->item(4, 1)->text(), "  30");
    EXPECT_FALSE(Child<QPushButton>(*page, "1005")->isEnabled());
    EXPECT_EQ(v.timed.times, (std::vector<int>{1, 2, 3})) << "nothing reaches the values before OK";

    // A row takes a new time.
    list->cellClicked(1, 0);
    EXPECT_EQ(Child<QLineEdit>(*page, "1009")->text(), "2");
    Type(Child<QLineEdit>(*page, "1009"), "12");
    Child<QPushButton>(*page, "1005")->click();
    EXPECT_FALSE(Child<QPushButton>(*page, "1248")->isEnabled());
    Child<QCheckBox>(*page, "1212")->click();
    ASSERT_TRUE(Ok(*page));
    // The copy was {1, 2, 3, 30, 30} after the count changed; setting the clicked row, index 1,
    // turned its 2 into 12.
    EXPECT_EQ(v.timed.times, (std::vector<int>{1, 12, 3, 30, 30}));
    EXPECT_EQ(v.timed.timeTest, 1);

    // Fewer keeps the first rows; an absurd count is refused.
    auto again = Open<CSetup4>();
    Type(Child<QLineEdit>(*again, "1241"), "2");
    Child<QPushButton>(*again, "1248")->click();
    // This number still fits an int, so it is the range check that stops it. The two rows left by
    // the previous step stay, as the saved list shows.
    Type(Child<QLineEdit>(*again, "1241"), "2000000000");
    Child<QPushButton>(*again, "1248")->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number between 0 and 100000."});
    ASSERT_TRUE(Ok(*again));
    EXPECT_EQ(v.timed.times, (std::vector<int>{1, 12}));
}

TEST_F(SetupPagesTest, AnEmptyTimedListStartsAtFiveMinutes) {
    auto page = Open<CSetup4>();
    // The 5 is a default in the edit field and not a row: the list stays empty, even after the
    // button is clicked.
    EXPECT_EQ(Child<QLineEdit>(*page, "1009")->text(), "5");
    Child<QPushButton>(*page, "1005")->click();  // nothing to set
    EXPECT_EQ(Child<QTableWidget>(*page, "1038")->rowCount(), 0);
}

// ---- spectroradiometer

TEST_F(SetupPagesTest, SpectrometerPortOnlyForTheSerialHead) {
    v.spec.specName = "VRN3000_V3_RS232";
    v.spec.specCom = "COM3";
    v.context.specType = "VRN3000_V3_RS232";
    v.context.headWL1 = 380;
    v.context.headWL2 = 1050;
    auto page = Open<CSetup2>();
    EXPECT_TRUE(Child<QComboBox>(*page, "1004")->isEnabled());
    EXPECT_EQ(Child<QLabel>(*page, "1097")->text(), "380 - 1050 nm");
    Child<QComboBox>(*page, "1004")->setCurrentText("COM6");
    Child<QCheckBox>(*page, "1007")->click();
    Child<QRadioButton>(*page, "1236")->click();
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.spec.specCom, "COM6");
    EXPECT_EQ(v.spec.demo, 1);
    EXPECT_EQ(v.spec.dateType, 0);

    // The page is a temporary that lives until the end of the whole statement, so the combo box
    // found in it is still valid when isEnabled() is called.
    v.context.specType = "ORVA2000_V1_USB";
    EXPECT_FALSE(Child<QComboBox>(*Open<CSetup2>(), "1004")->isEnabled());
}

// ---- power meter and supply

TEST_F(SetupPagesTest, MeterListAndSupplyControls) {
    v.power.powType = "QW9811_115200";  // not listed: kept as it is
    v.power.souType = kSupplyZj;
    auto page = Open<CSetup1>();
    auto* types = Child<QComboBox>(*page, "1074");
    std::string names[24];
    int count = 0;
    SupplyLib_GetPowerList(count, names);
    // The library's 24 names come first, then two that the page adds. The stored type matches none
    // of them and gets no entry of its own, yet OK returns it unchanged.
    ASSERT_EQ(types->count(), 26);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(types->itemText(i).toStdString(), names[i]);
    EXPECT_EQ(types->itemText(24), "2420_GPIB_ADDR:24");
    EXPECT_EQ(types->itemText(25), "MeterPanel_GPIB_ADDR:1");
    EXPECT_FALSE(types->isEnabled()) << "no power meter";
    Child<QCheckBox>(*page, "1073")->click();
    EXPECT_TRUE(types->isEnabled());

    // The DC pair of the ZJ supply, with its texts; automatic lamp off disables the preheat.
    EXPECT_TRUE(Child<QLineEdit>(*page, "1187")->isVisible());
    EXPECT_FALSE(Child<QLineEdit>(*page, "1186")->isVisible());
    EXPECT_EQ(Child<QLabel>(*page, "1210")->text(), "Current(A):");
    EXPECT_FALSE(Child<QLineEdit>(*page, "1207")->isEnabled());
    Child<QCheckBox>(*page, "1002")->click();
    EXPECT_TRUE(Child<QLineEdit>(*page, "1207")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*page, "1027")->isEnabled());
    Child<QCheckBox>(*page, "1002")->click();
    EXPECT_FALSE(Child<QLineEdit>(*page, "1207")->isEnabled());

    Child<QComboBox>(*page, "1206")->setCurrentIndex(kSupplyKeithley);
    EXPECT_EQ(Child<QLabel>(*page, "1210")->text(), "Current(mA):");
    Child<QComboBox>(*page, "1206")->setCurrentIndex(kSupplyHlx);
    EXPECT_TRUE(Child<QLineEdit>(*page, "1186")->isVisible());
    EXPECT_EQ(Child<QLabel>(*page, "1210")->text(), "Freq.(Hz):");
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.power.powType, "QW9811_115200");
    EXPECT_EQ(v.power.havePower, 1);
    EXPECT_EQ(v.power.souType, kSupplyHlx);
}

TEST_F(SetupPagesTest, SetValuesAreCheckedWhenShownOnAModelChangeAndBeforeSet) {
    v.power.souType = kSupplyGvk;
    v.power.setType = 0;
    v.power.setVol = 220;
    v.power.setCurr = 400;
    auto page = Open<CSetup1>();
    // The check runs as the page opens: 220 V exceeds the limit of 150 and is replaced by 110,
    // while 400 Hz is left alone.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Voltage set error!0-150V!"});
    EXPECT_EQ(Child<QLineEdit>(*page, "1186")->text(), "110");
    EXPECT_EQ(Child<QLineEdit>(*page, "1188")->text(), "400") << "400 Hz suits the GVK source";

    ClearMessages();
    // The same 400 is out of range for this model, which allows 45 to 65, so it becomes 50. The
    // 110 V raises no message here.
    Child<QComboBox>(*page, "1206")->setCurrentIndex(kSupplyHlx);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Frequence set error!45-65Hz!"});
    EXPECT_EQ(Child<QLineEdit>(*page, "1188")->text(), "50");

    // Set checks first and sends nothing when a value is out of range.
    ClearMessages();
    Child<QLineEdit>(*page, "1188")->setText("70");
    Child<QPushButton>(*page, "1067")->click();
    EXPECT_FALSE(page->Busy());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Frequence set error!45-65Hz!"});
}

TEST_F(SetupPagesTest, SupplyButtonsRunOffTheWindowAndTheCursorAlwaysComesBack) {
    sim::HlxSim hlx;
    Serial::SetPortsProfile(m_dir + "ports.ini");
    // The page knows the port as COM2; this entry leads that name to the simulator's path, so the
    // page's normal serial code is used.
    platform::Profile(m_dir + "ports.ini").WriteString("Ports", "COM2", hlx.Path());
    v.power.souType = kSupplyHlx;
    v.power.souComm = "COM2";
    auto page = Open<CSetup1>();

    Child<QPushButton>(*page, "1067")->click();
    // Checked before any event is processed: the click has marked the page busy and locked the
    // other button, and both are released once Idle() has run.
    EXPECT_TRUE(page->Busy());
    EXPECT_FALSE(Child<QPushButton>(*page, "1068")->isEnabled()) << "one command at a time";
    ASSERT_TRUE(Idle(*page));
    EXPECT_TRUE(Child<QPushButton>(*page, "1068")->isEnabled());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Communication OK!"});

    ClearMessages();
    hlx.answer = sim::Answer::Wrong;
    Child<QPushButton>(*page, "1067")->click();
    ASSERT_TRUE(Idle(*page));
    // A failed command gives two messages in this order: the supply's own reason, then the page's
    // general result.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"HLX: Setting Error or Outputing...!", "Communication Fail!"}));

    ClearMessages();
    hlx.answer = sim::Answer::Complement;
    Child<QPushButton>(*page, "1068")->click();
    ASSERT_TRUE(Idle(*page));
    Child<QPushButton>(*page, "1208")->click();
    ASSERT_TRUE(Idle(*page));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OK", "OK"}));
    EXPECT_EQ(hlx.Frames().back(), "F/");
    Serial::SetPortsProfile("");
}

// ---- fixture

TEST_F(SetupPagesTest, FixtureButtonsUseThePagesPortAndType) {
    MX100StandIn sim;
    // The test must stop here if the library did not load, because the helper calls whatever dlsym
    // returns without checking it.
    ASSERT_TRUE(sim.lib) << dlerror();
    platform::SetProgramDir(MX100_DIR);
    sim.Reset();
    v.fixture.type = 0;
    auto page = Open<CSetup5>();
    EXPECT_FALSE(Child<QPushButton>(*page, "1019")->isEnabled()) << "no fixture fitted";
    Child<QCheckBox>(*page, "1267")->click();
    Child<QComboBox>(*page, "1277")->setCurrentText("COM12");
    Child<QLineEdit>(*page, "1269")->setText("35.5");
    Child<QPushButton>(*page, "1019")->click();
    ASSERT_TRUE(Idle(*page));
    // COM12 becomes port number 12, and 35.5 is sent as 3550, in hundredths. Type 0 opens the port
    // at 19200 and sets the temperature with function 1.
    EXPECT_EQ(sim.Log(), "9(0,0) 10(12,19200) 11 1(3550) 12 11 4(1) 12");
    Child<QPushButton>(*page, "1268")->click();
    ASSERT_TRUE(Idle(*page));
    EXPECT_EQ(Child<QLineEdit>(*page, "1163")->text(), "35.50");

    // The type of the page is used at once; the set point refused twice.
    sim.Log();
    Child<QComboBox>(*page, "1008")->setCurrentIndex(1);
    sim.Fail(5, 1);
    Child<QPushButton>(*page, "1019")->click();
    ASSERT_TRUE(Idle(*page));
    // Type 1 uses 115200 and function 5. When that fails the page repeats it once, with its own 11
    // and 12 around it, and then reports a single failure; call 4, which followed the successful
    // set, is not made.
    EXPECT_EQ(sim.Log(), "9(0,0) 10(12,115200) 11 5(3550) 12 11 5(3550) 12");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Comm. Fail!"});
    EXPECT_EQ(g_iLEDTMPType, 0) << "the program's type changes only with OK";
    ASSERT_TRUE(Ok(*page));
    EXPECT_EQ(v.fixture.type, 1);
    EXPECT_EQ(v.fixture.com, "COM12");
    EXPECT_FLOAT_EQ(v.fixture.setTemp, 35.5f);
    CMX100LEDTMP_Factory::ReleaseInstance();
    platform::SetProgramDir(ORVA_APPDIR);
}

// ---- the sheet

TEST_F(SetupPagesTest, SheetDoesNotCloseWhileAPageTalksToADevice) {
    CSystemSetupSheet sheet;
    auto* test = new CSetup3;
    sheet.AddPage(test);
    sheet.Bind(&v);
    sheet.show();
    QApplication::processEvents();
    ASSERT_TRUE(Idle(*test));
    // Drops the move made on opening, so the last check sees just the one caused by the click.
    wheel.Take();
    wheel.delayMs = 300;
    Child<QCheckBox>(*test, "1140")->click();
    // The rest has meaning only while the command runs: an idle page would let reject() close the
    // sheet. The 300 ms delay gives the time for both attempts.
    ASSERT_TRUE(test->Busy());
    sheet.reject();
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_TRUE(Idle(*test));
    sheet.reject();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(v.test.bAtt, 0) << "Cancel keeps the values";
    // One move to 2 and none back to 1: Cancel discards the page's copy but does not undo what a
    // device has already done.
    EXPECT_EQ(wheel.Take(), std::vector<int>{2}) << "the wheel's move stays";
}

TEST_F(SetupPagesTest, EveryPageInBothLanguages) {
    v.context.typicalNames = {"warm", "cold"};
    v.context.multiCalOption = 1;
    v.timed.times = {5, 10, 30};
    v.spec.specName = "ORVA2000_V1_USB";
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CSystemSetupSheet sheet;
        for (CSetupPage* p : std::initializer_list<CSetupPage*>{new CSetup3, new CSetup4, new CSetup2, new CSetup1, new CSetup5})
            sheet.AddPage(p);
        sheet.Bind(&v);
        sheet.show();
        QApplication::processEvents();
        // Same order as the pages were added, since the index of a page picks its name. The first
        // page in English is saved as setup_test_en.png.
        const char* names[] = {"test", "timed", "spectrometer", "power", "fixture"};
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            // A page is not left while the command it started on showing runs.
            if (i > 0) {
                ASSERT_TRUE(Idle(*qobject_cast<CSetupPage*>(sheet.GetPage(i - 1))));
            }
            ASSERT_TRUE(sheet.SetActivePage(i));
            QApplication::processEvents();
            ExpectNothingCut(sheet, names[i]);
            Shot(sheet, std::string("setup_") + names[i] + (english ? "_en" : "_zh") + ".png");
        }
        ASSERT_TRUE(Idle(*qobject_cast<CSetupPage*>(sheet.GetPage(0))));
        EXPECT_EQ(sheet.windowTitle(), english ? "System Setup" : "系统设置");
        EXPECT_EQ(sheet.OkButton()->text(), english ? "OK" : "确定");
        sheet.reject();
    }
    // Covers both passes, as nothing clears the messages: showing the pages with these values and
    // cancelling raises no warning in either language.
    EXPECT_TRUE(Messages().empty());
}
