#pragma once

#include "core/Handles.h"

// Two copies of the setup installing at once, or a setup and the
// uninstaller, would write and remove the same files and registry keys.
// The first of them claims the machine for its run; a later setup brings
// the first one's window to the front or says that another installation
// is running, and ends; the uninstaller refuses.

// The guard's names: the mutex every copy of the setup and the uninstaller
// creates, first in the global namespace (all sessions), in the session's
// own when the global one is refused; and the shared block in which the
// process that holds it leaves its process id, so that a later one can
// bring its windows to the front.
constexpr char InstallationMutexGlobal[] = "Global\\LyrentaSetup.Installation";
constexpr char InstallationMutexLocal[] = "Local\\LyrentaSetup.Installation";
constexpr char InstallationOwnerGlobal[] = "Global\\LyrentaSetup.Owner";
constexpr char InstallationOwnerLocal[] = "Local\\LyrentaSetup.Owner";

enum class InstallationClaim {
    // This process holds the machine until it ends (also when the system
    // gave no answer: this process cannot tell, and runs).
    Claimed,
    // Another process holds it; its window has been brought to the front.
    OwnerShown,
    // Another process holds it and shows no window (an unattended setup,
    // an uninstaller without a box, any program holding the name): the
    // caller has to say so.
    AnotherRunning,
};

// The machine's claim for one run: made by start-up (and by the
// uninstaller) and kept for as long as the run goes; the system frees the
// machine with the last handle, so a copy that crashes frees it too.
class InstallationGuard {
public:
    InstallationGuard() = default;
    InstallationGuard(const InstallationGuard&) = delete;
    InstallationGuard& operator=(const InstallationGuard&) = delete;

    // Claims the machine; a guard that holds it already claims it again.
    InstallationClaim claim();

private:
    KernelHandle mutex_;
    // Where this process leaves its id for a later copy.
    KernelHandle ownerBlock_;
};
