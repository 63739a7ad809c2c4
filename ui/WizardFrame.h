#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "install/InstallChoices.h"
#include "install/SetupContext.h"
#include "ui/DialogBase.h"
#include "ui/WizardPage.h"

// The wizard ends on the progress page (no finish page) and the player is
// not started at the end: set by start-up from "/skipfinal" on the command
// line or a "/postinstall" program in the package, read by the frame.
extern bool skipFinalPage;

// The frame's window handle, kept for the language page, which re-titles the
// frame's buttons and caption when the user picks a language.
extern HWND frameWindow;

// The dialog keys of the wizard for a message taken from the queue: Tab and
// Shift+Tab, the arrows in a group, Enter, Esc, Space and Alt+letter act on
// the page on show and the frame's buttons. True when the message was used
// up (it must then not be dispatched); false when there is no frame or the
// message is not for it.
bool routeWizardDialogKey(MSG* message);

// The installer's main window, dialog 101: it holds the nine pages as hidden
// child dialogs, shows one at a time, owns the navigation buttons (Cancel,
// Help, Previous, Next, Finished), asks before quitting and offers help.
// Its destruction posts the quit message that ends start-up's message loop.
class WizardFrame : public DialogBase {
public:
    // The record and the context outlive the frame; each page is made with
    // both.
    WizardFrame(InstallChoices& choices, const SetupContext& context);
    ~WizardFrame() override;

    // Creates the frame with its pages and shows it on page 0; null when
    // the frame or one of its pages cannot be created.
    HWND create(HINSTANCE instance);

    // The index of the page on which the wizard ends: the finish page, or
    // the progress page when the wizard skips the finish page.
    static int lastPage();

    // The frame's button texts and caption in the chosen language of
    // `catalog`.
    static void setTexts(HWND frame, const LanguageCatalog* catalog);

    // The help copy to delete when the frame is next activated; empty when
    // there is none. Ends in a backslash.
    const std::string& helpDirectory() const { return helpDirectory_; }

protected:
    bool onInit() override;
    bool onCommand(int id, int code, HWND control) override;
    INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool createPages();
    void setProgramIcon();
    void placeSeparator();
    void colourButtons();
    void next();
    void previous();
    void cancel();
    void finish();
    void help();
    void enableNavigation(WPARAM which, bool enable);
    void showButton(int id, bool show);
    HWND pageWindow(int index) const { return choices_.pageWindows[index]; }
    void showPage(int index);
    void focusPage(int index);
    // Is the navigation button on show and enabled?
    bool usable(int id) const;

    InstallChoices& choices_;
    HINSTANCE instance_ = nullptr;
    const SetupContext& context_;
    std::unique_ptr<WizardPage> pages_[WizardPageCount];
    bool pagesCreated_ = false;
    // Quit was answered Yes while the installation ran: the frame ends when
    // the stopped run has undone itself and reported.
    bool endWhenRunEnds_ = false;
    std::string helpDirectory_;
};
