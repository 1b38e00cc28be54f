#include <charconv>
#include <cmath>
#include <cstring>

#include "measpipe/MeasPipe.h"
#include "measpipe/MeasPipeProtocol.h"

namespace measpipe {

namespace {

// Reads values the way a C scan of "%d %f %d %d %d" does (white space before
// each value, an optional sign), but with '.' as the decimal point whatever
// the locale is.
class Reader {
public:
    explicit Reader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    template <class T>
    bool Next(T& value) {
        while (m_p < m_end && (*m_p == ' ' || (*m_p >= '\t' && *m_p <= '\r'))) {
            ++m_p;
        }
        const char* p = m_p;
        if (p < m_end && *p == '+') {
            ++p;
        }
        T v{};
        auto [next, ec] = std::from_chars(p, m_end, v);
        if (ec != std::errc() || (p != m_p && p < m_end && *p == '-')) {
            return false;
        }
        m_p = next;
        value = v;
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
};

}  // namespace

RequestKind ClassifyRequest(std::string_view text) {
    if (text.size() < kTagLength) {
        return RequestKind::Other;
    }
    std::string_view tag = text.substr(0, kTagLength);
    if (tag == kTagSample) {
        return RequestKind::Sample;
    }
    if (tag == kTagReadData) {
        return RequestKind::ReadData;
    }
    if (tag == kTagClearAll) {
        return RequestKind::ClearAll;
    }
    return RequestKind::Other;
}

SampleArgs ParseSampleArgs(std::string_view text, const SampleArgs& previous) {
    SampleArgs a = previous;
    a.group = 0;
    // The values start after the tag and one separator character.
    Reader r(text.size() > kTagLength + 1 ? text.substr(kTagLength + 1) : std::string_view());
    int flag = 0;
    float time = 0.0f;
    int group = 0;
    if (!r.Next(flag)) {
        return a;
    }
    a.autoTime = flag;
    if (!r.Next(time) || !std::isfinite(time) || time < 0.0f) {
        return a;
    }
    a.intTimeMs = time;
    if (!r.Next(a.spare1) || !r.Next(a.spare2) || !r.Next(group)) {
        return a;
    }
    a.group = group < 0 || group > 100 ? 0 : group;
    return a;
}

long long SampleWaitMs(const SampleArgs& args) {
    if (args.autoTime != 0) {
        return 180000;
    }
    // Parsed times are finite and not negative; the bound keeps the sum in range.
    double t = std::isfinite(args.intTimeMs) && args.intTimeMs > 0.0f ? args.intTimeMs : 0.0;
    if (t > 1e12) {
        t = 1e12;
    }
    return 2 * static_cast<long long>(t) + 10000;
}

}  // namespace measpipe
