#pragma once

namespace velora {

// A host's way to stop a long compile. Held weakly by the compiler and the
// components it drives; nothing in this system installs one.
class CancelCallback {
public:
    virtual ~CancelCallback() = default;
    // True asks the work to stop.
    virtual bool poll() = 0;
};

}  // namespace velora
