// The requests other programs send over the measurement socket: the request's
// kind and a sample request's values. Whatever the text, the values keep to
// their ranges and the wait stays a bounded, positive time.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "measpipe/MeasPipeProtocol.h"

namespace {

using fuzz::Input;

void Run(Input in) {
    const std::string_view text = fuzz::AsText(in);
    (void)measpipe::ClassifyRequest(text);
    measpipe::SampleArgs previous;
    previous.intTimeMs = 100;
    previous.group = 7;
    const measpipe::SampleArgs a = measpipe::ParseSampleArgs(text, previous);
    fuzz::Check(std::isfinite(a.intTimeMs) && a.intTimeMs >= 0, "an integration time that is no time");
    fuzz::Check(a.group >= 0 && a.group <= 100, "a calibration group outside 0 to 100");
    const long long wait = measpipe::SampleWaitMs(a);
    fuzz::Check(wait >= 10000 && wait <= 2000000000010000LL, "a sample wait outside its bounds");
}

std::vector<fuzz::Reader> Table() {
    return {
        {"request", Run,
         [](fuzz::SeedSink& s) {
             s.Add("sample", std::string_view("[Sample    ] 0 250.5 0 0 3"));
             s.Add("auto", std::string_view("[Sample    ] 1 0 0 0 101"));
             s.Add("readdata", std::string_view("[ReadData  ]"));
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
