#pragma once

#include <functional>
#include <memory>

#include "ApplicationDelegate.h"

namespace plat {

/// Makes the program's application delegate once the application exists.
using ApplicationDelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

/// A program's main function: creates the application object and then its
/// delegate, makes SIGTERM and SIGINT terminate the application in order (the
/// delegate hears applicationWillTerminate), and runs the main run loop until
/// the application terminates. Once the application is gone it ends the
/// process with status 0 through ProcessExit, so threads that still run never
/// meet a destroyed static object; it does not return then.
/// Where no display can be opened, it says so in plain words on standard
/// error and ends with status 1, without making the delegate: it gives 1
/// when no display is named, and ends the process when the toolkit fails to
/// open the one named.
///
/// A program that calls it is also readied at its very start, before any
/// library's initialiser runs: its soft limit of open descriptors is raised to
/// the hard limit (OpenFileLimit); standard descriptors that its launcher left
/// closed are opened on /dev/null; a broken pipe is an error of the write,
/// never the end of the process; SIGTERM and SIGINT are held (unblocked, should
/// the launcher have blocked them) until the run loop acts on them, after the
/// delegate has heard applicationDidFinishLaunching.
int ApplicationMain(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate);

/// The same, with a default-constructed delegate of type `Delegate`.
template <typename Delegate>
int ApplicationMain(int argc, char** argv)
{
    return ApplicationMain(argc, argv, [] { return std::make_shared<Delegate>(); });
}

} // namespace plat
