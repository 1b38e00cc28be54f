// Keithley command lines and answers, without a port.
#include "keithley/Keithley.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

TEST(KeithleyLines, SetupForEitherSourceInVoltsAndAmperes) {
    setlocale(LC_ALL, "de_DE.UTF-8");
    // The first argument selects the current source. Volts are sent as given, but the current is
    // passed in milliamperes and sent in amperes, so 350 becomes 3.5e-01. The limit and the
    // element to read belong to the quantity that is not sourced. The voltage list is one command
    // longer, and its limit sits at index 6 instead of 7.
    const std::vector<std::string> current = keithley::SetupCommands(true, 3.6f, 350.0f);
    ASSERT_EQ(current.size(), 9u);
    EXPECT_EQ(current[0], "*RST\r\n");
    EXPECT_EQ(current[4], ":SOUR:CURR:LEV 3.500000e-01\r\n");
    EXPECT_EQ(current[7], ":SENS:VOLT:PROT 3.600000e+00\r\n");
    EXPECT_EQ(current[8], ":FORM:ELEM VOLT\r\n");
    const std::vector<std::string> voltage = keithley::SetupCommands(false, 3.6f, 20.0f);
    ASSERT_EQ(voltage.size(), 10u);
    EXPECT_EQ(voltage[4], ":SOUR:VOLT:LEV 3.600000e+00\r\n");  // 3.6 V stays 3.6 V
    EXPECT_EQ(voltage[6], ":SENS:CURR:PROT 2.000000e-02\r\n");
    EXPECT_EQ(voltage[9], ":FORM:ELEM CURR\r\n");
    for (const auto& line : keithley::OutputOnCommands()) EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    setlocale(LC_ALL, "C");
}

TEST(KeithleyLines, AnswersToTheErrorQueryAndTheMeasurement) {
    // The marker shows that a no-error answer leaves the caller's string alone.
    std::string error = "untouched";
    EXPECT_TRUE(keithley::DecodeError("0,\"No error\"", &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(keithley::DecodeError("-113,\"Undefined header\"", &error));
    EXPECT_EQ(error, "-113,\"Undefined header\"");
    // An empty answer counts as an error, so silence is not taken for code 0.
    EXPECT_FALSE(keithley::DecodeError("", &error));

    setlocale(LC_ALL, "de_DE.UTF-8");
    float v = 0;
    ASSERT_TRUE(keithley::DecodeValue("+1.234500E-02", v));
    EXPECT_FLOAT_EQ(v, 0.012345f);
    EXPECT_FALSE(keithley::DecodeValue("ERR", v));
    setlocale(LC_ALL, "C");
}
