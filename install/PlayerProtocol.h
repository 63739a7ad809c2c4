#pragma once

#include <windows.h>

// What the installation engine agrees on with the running player, its
// quick-start program and the window that shows an installation's progress.
// The numbers and names are fixed: the player and the quick-start program
// are built separately and answer exactly these.

// Install worker -> progress window, wParam 0; lParam non-zero when the
// installation failed, 0 when it succeeded.
constexpr UINT WM_INSTALL_DONE = WM_APP + 1000;  // 33768

// Install worker -> progress window, sent, wParam 0, lParam 0: extraction
// has ended; show its latest file and bars now, before a box or the next
// stage's status text can follow them.
constexpr UINT WM_INSTALL_PROGRESS = WM_APP + 1001;  // 33769

// Installer -> the running player and its quick-start program, wParam 0,
// lParam 0: quit. This number is the interface with those programs.
constexpr UINT WM_PLAYER_QUIT = WM_APP + 548;  // 33316

// The window classes of the player and of its quick-start program: a
// top-level window of either means that program is running.
inline constexpr char PlayerWindowClass[] = "Lyrenta Window Class";
inline constexpr char QuickStartWindowClass[] = "LyrentaQuickStartClass";
