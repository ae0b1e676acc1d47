#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ApplicationDelegate.h"
#include "CRVN_IDialogEventHandler.h"
#include "CRVN_IPCServer.h"
#include "CRVN_IProcessMonitor.h"
#include "MACC_CommonLocalization.h"
#include "Menu.h"
#include "StatusItem.h"
#include "Window.h"

/// The agent as an application: starts the IPC server when launching has
/// finished, puts the agent's item with About and Quit into the status area,
/// shows the About and Quit dialogs, tells the request worker whether the
/// user has confirmed quitting, and shuts the server down on termination.
/// Lives for the whole process; everything but processIsExiting runs on the
/// main thread. A failure caught in the launch, the two menu actions, the
/// dialogs' closing or the termination ends the process with status 1.
class CRVN_AppDelegate : public plat::ApplicationDelegate,
                         public CRVN_IProcessMonitor,
                         public CRVN_IDialogEventHandler,
                         public std::enable_shared_from_this<CRVN_AppDelegate> {
public:
    /// The name its log lines and its About dialog give.
    static constexpr const char* kComponentName = "Corvane";
    /// Identifiers of the agent's own dialogs.
    static constexpr uint32_t kAboutDialogIdentifier = 0;
    static constexpr uint32_t kQuitDialogIdentifier = 1;

    CRVN_AppDelegate() = default;
    CRVN_AppDelegate(const CRVN_AppDelegate&) = delete;
    CRVN_AppDelegate& operator=(const CRVN_AppDelegate&) = delete;

    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;

    /// The menu items' actions. Each dialog exists at most once: while it is
    /// open, its action does nothing.
    void OnAbout();
    void OnQuit();

    /// An About or Quit dialog has closed. Yes in the Quit dialog terminates
    /// the application; any other identifier than 0 and 1 is a failure.
    void OnDialogClose(uint32_t identifier, uint32_t clickedButton) override;

    /// Set once the user has confirmed Quit, never reset. Any thread.
    bool processIsExiting() const override { return _processIsExiting.load(); }
    void setProcessIsExiting(bool processIsExiting);

private:
    void SetUpStatusItem();
    void SetUpAboutMenuItem(plat::Menu& menu);
    void SetUpQuitMenuItem(plat::Menu& menu);

    std::shared_ptr<MACC_CommonLocalization> cmnLocal;
    std::shared_ptr<plat::StatusItem> statusItem;
    std::unique_ptr<CRVN_IPCServer> ipcServer;
    /// The dialogs' windows while they are open; each dialog holds this
    /// delegate as its event handler until OnDialogClose empties the field.
    std::shared_ptr<plat::Window> aboutDialog;
    std::shared_ptr<plat::Window> quitDialog;
    std::atomic<bool> _processIsExiting{false};
};
