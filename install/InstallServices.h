#pragma once

class InstallFolders;
class InstallLog;
class MessageBoxes;
class Trace;

// What the installation's steps reach beyond their own arguments: the
// folders outside the destination, the boxes they show, the install log and
// the developer's trace. Start-up hands in the system's own, a test its
// fakes; nothing of it is found process-wide.
struct InstallServices {
    InstallFolders* folders = nullptr;  // never null
    MessageBoxes* boxes = nullptr;      // never null
    InstallLog* log = nullptr;          // null: no log ("/LOG=" not given)
    Trace* trace = nullptr;             // null: the system's debug output
};
