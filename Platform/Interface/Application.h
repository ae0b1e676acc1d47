#pragma once

#include <cstdint>
#include <memory>

#include "ApplicationDelegate.h"

namespace plat {

class Window;

/// The response that ends a modal loop: a button's tag, or one of the codes below.
using ModalResponse = int64_t;
/// The loop ended because the application terminated.
inline constexpr ModalResponse kModalResponseAbort = -1001;

/// The program's one application object: owns the toolkit's application,
/// runs the main run loop and the modal loops, and tells its delegate about
/// launching and termination. Created and used on the main thread only; the
/// thread that creates it is the main thread.
class Application {
public:
    /// Creates the toolkit's application. `argc` must outlive the object.
    Application(int& argc, char** argv);
    /// Releases the open windows and the queued main-thread work first, while
    /// the toolkit still exists.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The one application object; it must exist.
    static Application& Shared();
    static bool Exists();
    /// Whether the caller runs on the main thread: the thread that created the
    /// first application, also after it is gone; before, the process's first thread.
    static bool IsMainThread();

    /// The delegate lives as long as the application holds it.
    void SetDelegate(std::shared_ptr<ApplicationDelegate> delegate);
    const std::shared_ptr<ApplicationDelegate>& Delegate() const { return delegate_; }

    /// Runs the main run loop until Terminate; the delegate hears
    /// applicationDidFinishLaunching as soon as the loop runs. Returns the exit status 0.
    int Run();
    /// Tells the delegate applicationWillTerminate (once), then ends every
    /// run loop, modal ones included; Run returns afterwards.
    void Terminate();
    bool IsTerminating() const { return terminating_; }

    /// Brings the program's open windows to the front.
    void ActivateIgnoringOtherApps(bool ignoringOtherApps);

    /// Runs a modal loop for `window` until StopModalWithCode, and returns that
    /// code; kModalResponseAbort when termination ended the loop instead.
    /// Input reaches only the window and its sheet, which the sheet's own
    /// modality ensures.
    ModalResponse RunModalForWindow(Window& window);
    /// Ends the innermost modal loop with `code`; nothing when none runs.
    void StopModalWithCode(ModalResponse code);

private:
    struct ModalSession;
    struct Toolkit;

    std::unique_ptr<Toolkit> toolkit_;
    std::shared_ptr<ApplicationDelegate> delegate_;
    ModalSession* innermostModalSession_ = nullptr;
    bool terminating_ = false;
};

} // namespace plat
