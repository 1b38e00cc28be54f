// A measurement request runs the operator's own single test: the same series,
// lamp switching, saves and panes as the Test command.
#include "MeasureRequest.h"
#include "PipeServer.h"

namespace {

PipeTestOutcome::Kind KindOf(MeasureOutcome::Kind k) {
    switch (k) {
    case MeasureOutcome::Stored: return PipeTestOutcome::Stored;
    case MeasureOutcome::NoResult: return PipeTestOutcome::NoResult;
    case MeasureOutcome::Busy: return PipeTestOutcome::Busy;
    case MeasureOutcome::Failed: break;
    }
    return PipeTestOutcome::Failed;
}

const PipeTestRegistration kPipeTest([](CVesmarView& view, PipeTestDone done) {
    return RequestSingleTest(view, [done = std::move(done)](const MeasureOutcome& o) {
        PipeTestOutcome out;
        out.kind = KindOf(o.kind);
        out.data = o.data;
        out.text = o.text;
        done(out);
    });
});

}  // namespace
