#pragma once

// Names of the actions that end an installation (install/FinishingActions)
// and of the help copy (install/HelpCopy): files, folders and registry
// names as the system and the package spell them, and the restart's fixed
// texts.

// The help copy in the temporary directory: "lyi" and five hex digits.
inline constexpr char HelpDirectoryFormat[] = "lyi%05x";
inline constexpr char HelpSubdirectory[] = "help";
inline constexpr char HelpImagesSubdirectory[] = "images";
inline constexpr char HelpLogoFile[] = "images\\doclogo.jpg";
inline constexpr char HelpIndexFile[] = "help\\00.htm";
inline constexpr char HelpPageFile[] = "help\\01.htm";

// The post-install program and its companion files: "/postinstall/" and
// the rest of the name, unpacked into a folder "lyp" and five hex digits
// made new below the temporary directory.
inline constexpr char EntryPostInstallPrefix[] = "/postinstall/";
inline constexpr char PostInstallDirectoryFormat[] = "lyp%05x";
inline constexpr char PostInstallProgramFile[] = "postinstall.exe";
inline constexpr char PostInstallTargetFolder[] = "InterTrust";
// Registry (HKEY_LOCAL_MACHINE): where the DRM component says it lives, and
// its service program below that folder.
inline constexpr char RegKeyInterTrust[] = "Software\\InterTrust";
inline constexpr char RegValueInterTrustPath[] = "Path";
inline constexpr char InterTrustServiceProgram[] = "program\\itcnserv.exe";

// What Finished opens in the installation directory.
inline constexpr char PlayerProgramFile[] = "Lyrenta.exe";
// The verb of the Finished actions, as the shell is asked for it.
inline constexpr char ShellVerbOpenCapitalised[] = "Open";

// The restart's boxes: fixed English texts, shown whatever the language.
inline constexpr char RestartCaption[] = "System Reboot";
inline constexpr char RestartQuestion[] =
    "To complete the InterRights Point installation, the Lyrenta installer "
    "must reboot your system. Click OK when you are ready to reboot.";
inline constexpr char RestartFailed[] =
    "The reboot failed. Please do it manually.";
