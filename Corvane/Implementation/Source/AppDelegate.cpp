/*
 * Runs the agent's application life cycle. At launch it loads the configuration and logging,
 * builds the IPC server with a weak reference back to this delegate, and puts a status item with
 * About and Quit into the status area. Each menu action opens at most one dialog. The dialog
 * reports its closing through OnDialogClose, which clears the field for the dialog or terminates
 * on a confirmed Quit. The exiting flag is the one state the request worker reads. Each of these
 * entry points catches a std::exception and passes it to MACC_HandleException.
 */
#include "CRVN_AppDelegate.h"

#include "Application.h"
#include "Bundle.h"
#include "CRVN_Dialog.h"
#include "CRVN_RequestWakeUp.h"
#include "DialogMessages.h"
#include "Image.h"
#include "MACC_Config.h"
#include "MACC_Exception.h"
#include "MACC_HandleException.h"
#include "MACC_Logger.h"
#include "MenuItem.h"

#include <exception>
#include <string>

namespace {

constexpr const char* kProductName = "Pellion";
constexpr const char* kStatusItemImage = "tray_icon_corvane.png";

// When this agent was built: "Sep 11 2023" (day padded with a blank) and "20:14:34".
constexpr const char* kBuildDate = __DATE__;
constexpr const char* kBuildTime = __TIME__;

} // namespace

void CRVN_AppDelegate::applicationDidFinishLaunching()
{
    // Every owned object starts empty, so a failure part-way through the try block leaves only
    // what was built before it.
    _processIsExiting.store(false);
    cmnLocal.reset();
    statusItem.reset();
    ipcServer.reset();
    aboutDialog.reset();
    quitDialog.reset();
    try {
        MACC_Config::Load();
        MACC_Logger::SetComponentName(kComponentName);
        MACC_Logger::SetWriteToFile(MACC_Config::WriteLogFile());
        MACC_LOG(MACC_LOG_INFO, "Corvane launched (build info: %s, %s)", kBuildDate, kBuildTime);
        cmnLocal = MACC_CommonLocalization::GetInstance();
        // weak_from_this is only non-empty when this delegate is already owned by a shared_ptr, so
        // it must be created that way before launching finishes. The server only observes the
        // delegate and never keeps it alive.
        ipcServer = std::make_unique<CRVN_IPCServer>(weak_from_this());
        // The status item comes after cmnLocal is set, because the menu titles are read from it.
        SetUpStatusItem();
    } catch (const std::exception& exception) {
        MACC_HandleException(exception);
    }
}

void CRVN_AppDelegate::applicationWillTerminate()
{
    try {
        // The server is absent when the launch failed before it was created, and then there is
        // nothing to shut down.
        if (ipcServer)
            ipcServer->ShutDown();
    } catch (const std::exception& exception) {
        MACC_HandleException(exception);
    }
}

void CRVN_AppDelegate::SetUpStatusItem()
{
    statusItem = plat::StatusItem::Create();
    // A template image: only its shape counts, drawn in the colours of the status area.
    statusItem->SetImage(plat::Image::Named(kStatusItemImage), plat::ImageRendering::Template);
    auto menu = std::make_shared<plat::Menu>();
    statusItem->SetMenu(menu);
    SetUpAboutMenuItem(*menu);
    SetUpQuitMenuItem(*menu);
}

void CRVN_AppDelegate::SetUpAboutMenuItem(plat::Menu& menu)
{
    menu.AddItem(std::make_shared<plat::MenuItem>(
        cmnLocal->TEXT_ABOUT(),
        [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock())
                self->OnAbout();
        },
        "A"));
}

void CRVN_AppDelegate::SetUpQuitMenuItem(plat::Menu& menu)
{
    menu.AddItem(std::make_shared<plat::MenuItem>(
        cmnLocal->TEXT_QUIT(),
        [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock())
                self->OnQuit();
        },
        "Q"));
}

void CRVN_AppDelegate::OnAbout()
{
    // A second click while the dialog is open does nothing, because the field is set until
    // OnDialogClose resets it.
    if (aboutDialog)
        return;
    DialogDesc desc = MakeEmptyDialogDesc();
    try {
        CopyDialogText(desc.title, plat::Format("%@ Info", kComponentName));
        CopyDialogText(desc.primaryText, plat::Format("%@ %@", kProductName, kComponentName));
        const plat::Bundle& bundle = plat::Bundle::Main();
        // A key missing from the bundle's info gives an empty string, so the version line still
        // forms, for example "\nVersion:  (...)".
        const std::string copyright = bundle.InfoString("NSHumanReadableCopyright").value_or("");
        const std::string version = bundle.InfoString("CFBundleVersion").value_or("");
        CopyDialogText(desc.secondaryText,
                       plat::Format("%@\nVersion: %@ (%s, %s)", copyright, version, kBuildDate, kBuildTime));
        desc.iconType = DialogIconTypeLogo;
        desc.inputFieldCount = 0;
        desc.buttonMask = DialogButtonOK;
        // Passing shared_from_this makes the dialog hold this delegate as its event handler, so
        // OnDialogClose is called with kAboutDialogIdentifier.
        aboutDialog = CRVN_Dialog::CreateWithDesc(desc, kAboutDialogIdentifier, shared_from_this());
    } catch (const std::exception& exception) {
        MACC_HandleException(exception);
    }
}

void CRVN_AppDelegate::OnQuit()
{
    if (quitDialog)
        return;
    DialogDesc desc = MakeEmptyDialogDesc();
    try {
        CopyDialogText(desc.title, cmnLocal->TEXT_PLEASE_CONFIRM());
        CopyDialogText(desc.primaryText, cmnLocal->TEXT_DO_YOU_REALLY_WANT_TO_QUIT());
        CopyDialogText(desc.secondaryText, cmnLocal->TEXT_CONSEQUENCES_OF_QUIT());
        desc.iconType = DialogIconTypeLogo;
        desc.inputFieldCount = 0;
        // The button codes are bits, so OR-ing them shows exactly the Yes and No buttons.
        desc.buttonMask = DialogButtonYes | DialogButtonNo;
        quitDialog = CRVN_Dialog::CreateWithDesc(desc, kQuitDialogIdentifier, shared_from_this());
    } catch (const std::exception& exception) {
        MACC_HandleException(exception);
    }
}

void CRVN_AppDelegate::setProcessIsExiting(bool processIsExiting)
{
    _processIsExiting.store(processIsExiting);
    // A request waiting for its dialog ends now, not at its next look.
    CRVN_RequestWakeUp::Signal();
}

void CRVN_AppDelegate::OnDialogClose(uint32_t identifier, uint32_t clickedButton)
{
    try {
        switch (identifier) {
        case kQuitDialogIdentifier:
            if (clickedButton == DialogButtonYes) {
                // Set first, so that a request being served ends without reply data.
                setProcessIsExiting(true);
                plat::Application::Shared().Terminate();
            } else {
                // After No or the close box, the field is emptied so that Quit can be chosen
                // again. After Yes it stays set, so OnQuit returns early during termination.
                quitDialog.reset();
            }
            break;
        case kAboutDialogIdentifier:
            aboutDialog.reset();
            break;
        default:
            // The raised exception is caught just below and goes to MACC_HandleException like any
            // other failure.
            MACC_RAISE("OnDialogClose event callback called for an unknown dialog (identifier=%u)", identifier);
        }
    } catch (const std::exception& exception) {
        MACC_HandleException(exception);
    }
}
