#pragma once

namespace velora {

// A host's way to stop a long compile. Held weakly by the compiler and the
// components it drives; the Python binding installs one so that Ctrl-C
// stops a compile.
class CancelCallback {
public:
    virtual ~CancelCallback() = default;
    // True asks the work to stop.
    virtual bool poll() = 0;
};

}  // namespace velora
