#include "MeasureRules.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the digits are worth more than 10000 (any length, leading zeros allowed).
bool AboveTenThousand(const std::string& digits) {
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return false;
    const std::string significant = digits.substr(first);
    if (significant.size() != 5) return significant.size() > 5;
    return significant > "10000";
}

// The value of digits known to be worth at most 10000 (or of five digits).
long SmallValue(const std::string& digits) {
    long n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::string NextSampleNumber(const std::string& last, int wrapAt) {
    size_t start = last.size();
    while (start > 0 && IsDigit(last[start - 1])) --start;
    std::string prefix = last.substr(0, start);
    const std::string tail = last.substr(start);

    if (AboveTenThousand(tail)) {
        // Only the last five digits count on; everything before them stays.
        prefix = last.substr(0, last.size() - 5);
        long n = SmallValue(last.substr(last.size() - 5));
        if (wrapAt > 0 && n >= wrapAt) n = 0;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%05ld", n + 1);
        return prefix + buf;
    }
    long n = SmallValue(tail.substr(std::min(tail.size(), tail.find_first_not_of('0'))));
    if (wrapAt > 0 && n >= wrapAt) n = 0;
    std::string next = std::to_string(n + 1);
    if (next.size() < tail.size()) next.insert(0, tail.size() - next.size(), '0');
    return prefix + next;
}

float ShortenAfterOverflow(float time, float minTime) {
    const float shorter = time < 100.0f ? time * 0.9f : time * 0.5f;
    return std::max(shorter, minTime);
}
