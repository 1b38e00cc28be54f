#pragma once
// What a request asks for, and the values of a sample request, read from the
// request's text without regard to the process's locale.
#include <optional>
#include <string_view>

namespace measpipe {

enum class RequestKind { Sample, ReadData, ClearAll, Other };

// The first 12 characters select the request; a shorter text is Other.
RequestKind ClassifyRequest(std::string_view text);

// The values of a sample request. A value that is not present keeps the value
// given in `previous` (the server's last request); the calibration group is 0
// when not present, and so is a group below 0 or above 100.
struct SampleArgs {
    int autoTime = 0;        // 1: the program finds the integration time
    float intTimeMs = 0.0f;  // integration time, ms
    int spare1 = 0;          // ignored by the server
    int spare2 = 0;
    int group = 0;           // calibration group, 0..100
};

// Reads the five numbers after the tag and one separator (the text from its
// 14th character on), separated by white space. Reading stops at the first
// value that does not read as its kind; a time that is not a finite number of
// at least 0 counts as not read.
SampleArgs ParseSampleArgs(std::string_view text, const SampleArgs& previous);

// The time a sample request waits for its test: 180 s with automatic
// integration, else twice the time (whole ms) plus 10 s.
long long SampleWaitMs(const SampleArgs& args);

}  // namespace measpipe
