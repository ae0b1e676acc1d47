// Linked only into the end-to-end copies of the programs (bin-testroot/).
//
// PELLION_TEST_FILE_SYSTEM_ROOT  the folder under which the fixed system paths
//                                ("/usr/bin/pluginkit", "/Library/...") are reached.
// PELLION_TEST_UI_STATE          a file rewritten every 0.1 s with the open
//                                windows and what they show, one line each:
//                                  window<TAB>title
//                                  label<TAB>hidden<TAB>text
//                                  button<TAB>hidden<TAB>title
//                                  spinner<TAB>hidden<TAB>animating
//                                  view<TAB>hidden
//                                hidden and animating are 0 or 1; elements
//                                follow their window, depth first.

#include "Button.h"
#include "FileSystemRoot.h"
#include "Label.h"
#include "MainQueue.h"
#include "ProgressIndicator.h"
#include "Thread.h"
#include "UITestDriver.h"
#include "Window.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

void DescribeView(const plat::View& view, std::ostream& out)
{
    const int hidden = view.IsHidden() ? 1 : 0;
    if (auto* label = dynamic_cast<const plat::Label*>(&view))
        out << "label\t" << hidden << '\t' << label->StringValue() << '\n';
    else if (auto* button = dynamic_cast<const plat::Button*>(&view))
        out << "button\t" << hidden << '\t' << button->Title() << '\n';
    else if (auto* spinner = dynamic_cast<const plat::ProgressIndicator*>(&view))
        out << "spinner\t" << hidden << '\t' << (spinner->IsAnimating() ? 1 : 0) << '\n';
    else
        out << "view\t" << hidden << '\n';
    for (const auto& subview : view.Subviews())
        DescribeView(*subview, out);
}

// Main thread. Written beside and renamed, so a reader never sees half a state.
void WriteUIState(const std::string& path)
{
    std::ostringstream state;
    for (const auto& window : plat::UITestDriver::OpenWindows()) {
        state << "window\t" << window->Title() << '\n';
        DescribeView(*window->ContentViewController()->GetView(), state);
    }
    const std::string partial = path + ".partial";
    std::ofstream(partial) << state.str();
    std::rename(partial.c_str(), path.c_str());
}

void StartReporting(const std::string& path)
{
    static plat::Thread* reporter = new plat::Thread([path] {
        for (;;) {
            plat::MainQueue::Async([path] { WriteUIState(path); });
            plat::Thread::SleepForTimeInterval(0.1);
        }
    });
    reporter->Start();
}

// Runs before main: the root must be in place before the program's first
// fixed path, and main-queue work queued now runs once the application exists.
[[maybe_unused]] const bool kConfigured = [] {
    if (const char* root = std::getenv("PELLION_TEST_FILE_SYSTEM_ROOT"))
        plat::FileSystemRoot::SetForTesting(root);
    if (const char* state = std::getenv("PELLION_TEST_UI_STATE"))
        plat::MainQueue::Async([path = std::string(state)] { StartReporting(path); });
    return true;
}();

} // namespace
