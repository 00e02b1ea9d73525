#pragma once

namespace velora {

// A host's way to stop a long compile. Held weakly by the compiler and the
// components it drives; the Python binding installs one so that Ctrl-C
// stops a compile.
class CancelCallback {
public:
    virtual ~CancelCallback() = default;
    // True asks the work to stop. Asked as often as every node or entry, so
    // an answer must be cheap; once it has answered true it keeps doing so,
    // which lets every later stage of the compile see the request.
    virtual bool poll() = 0;
};

}  // namespace velora
