#pragma once

namespace velora {

// A host's progress sink, held weakly by the compiler. The default does
// nothing, so the compiler can always report without testing for a sink.
class ProgressCallback {
public:
    virtual ~ProgressCallback() = default;
    // The fraction of the work done, 0.0 to 1.0.
    virtual void report(double /*fraction*/) {}
};

}  // namespace velora
