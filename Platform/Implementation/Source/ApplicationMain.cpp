#include "ApplicationMain.h"

#include "Application.h"
#include "OpenFileLimit.h"
#include "ProcessExit.h"
#include "ProcessInfo.h"
#include "StandardError.h"
#include "TerminationSignals.h"

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

/// A platform chosen outright, or an X11 or Wayland display to connect to.
bool HasDisplay()
{
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void ReportNoDisplay(const std::string& reason, const char* programPath)
{
    // One write, like a log line: a standard error nobody reads must not
    // keep the program from ending.
    StandardError::WriteLine(ProcessInfo::ProcessName() + " cannot start: " + reason
                             + ".\nStart it inside a desktop session, or under a virtual X server:\n    xvfb-run -a "
                             + programPath);
}

// The toolkit's own warnings (an X error, a runtime folder open to others)
// take the way of our log lines: standard error, as far as it takes them at
// once. Formatted as the toolkit's default handler does.
void WriteToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString text = qFormatLogMessage(type, context, message);
    // A message pattern that prints nothing leaves no line.
    if (!text.isNull())
        StandardError::WriteLine(text.toLocal8Bit().toStdString());
}

/// While the toolkit connects to the display, its messages are held back:
/// when the connection fails, the toolkit would print several lines and
/// abort; instead the user reads one plain explanation and the exit status
/// is 1. When it succeeds, the held messages are passed on unchanged.
class DisplayConnectionGuard {
public:
    explicit DisplayConnectionGuard(const char* programPath)
    {
        programPath_ = programPath;
        previousHandler_ = qInstallMessageHandler(Hold);
    }
    ~DisplayConnectionGuard()
    {
        qInstallMessageHandler(previousHandler_);
        for (const auto& [type, message] : std::exchange(held_, {}))
            qt_message_output(type, QMessageLogContext(), message);
    }
    DisplayConnectionGuard(const DisplayConnectionGuard&) = delete;
    DisplayConnectionGuard& operator=(const DisplayConnectionGuard&) = delete;

private:
    static void Hold(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtFatalMsg) {
            held_.emplace_back(type, message);
            return;
        }
        const char* display = std::getenv("DISPLAY");
        ReportNoDisplay(display != nullptr && *display != '\0'
                            ? "the display \"" + std::string(display) + "\" cannot be opened"
                            : "no display can be opened",
                        programPath_);
        _exit(1);
    }

    static inline const char* programPath_ = nullptr;
    static inline QtMessageHandler previousHandler_ = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> held_;
};

// A launcher may close standard descriptors; the next descriptor opened (the
// display connection, an eventfd) would then take the number, and log lines
// written to standard error would land in it. Ascending, each open takes the
// lowest free number, which is the closed one.
void OpenClosedStandardDescriptorsOnDevNull()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", O_RDWR);
    }
}

void IgnoreBrokenPipe(int) {}

// A reader of standard error that has gone costs the lines written to it,
// nothing else. A handler rather than SIG_IGN: the programs we start get the
// default action back.
void SurviveBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

void PrepareProcess(int, char**, char**)
{
    OpenFileLimit::RaiseToHardLimit();
    OpenClosedStandardDescriptorsOnDevNull();
    SurviveBrokenPipes();
    TerminationSignals::HoldFromProcessStart();
}

// Runs before every library's initialiser and every static constructor, while
// the process has one thread: no code of the process opens a descriptor,
// starts a thread or meets a signal before it (only the loader, mapping the
// libraries, comes first). Linked into each program that calls ApplicationMain.
[[gnu::used, gnu::section(".preinit_array")]] void (*prepareProcess)(int, char**, char**) = PrepareProcess;

// Gives the exit status once the application has terminated and is gone.
int RunApplication(int argc, char** argv, const char* programPath, const ApplicationDelegateFactory& makeDelegate)
{
    std::unique_ptr<Application> application;
    {
        DisplayConnectionGuard guard(programPath);
        application = std::make_unique<Application>(argc, argv);
    }
    TerminationSignals terminationSignals;
    application->SetDelegate(makeDelegate());
    return application->Run();
}

} // namespace

int ApplicationMain(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate)
{
    const std::string programPathText = argc > 0 ? argv[0] : ProcessInfo::ProcessName();
    const char* programPath = programPathText.c_str();
    if (!HasDisplay()) {
        ReportNoDisplay("there is no display to show its windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)",
                        programPath);
        return 1;
    }
    qInstallMessageHandler(WriteToolkitMessage);
    // Threads of the program may outlive its shut-down (the agent's worker
    // given up, the host's registration watcher): the process ends here,
    // before main's return would destroy the static objects they use.
    ProcessExit::WithStatus(RunApplication(argc, argv, programPath, makeDelegate));
}

} // namespace plat
