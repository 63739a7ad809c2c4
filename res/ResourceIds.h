#pragma once

// Resource and control ids, shared by res/Lyrenta.rc and the code. Plain
// macros because the resource compiler reads this file too.
//
// Control ids repeat between dialogs (1004, 1006, 1010, 1011, 1013, 1014,
// 1017, 1018 are used on more than one); each dialog therefore has its own
// names, and code uses the names of the dialog it talks to.

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialogs. The frame is 101; the nine pages in wizard order are 111 and 102
// to 109 (there is no 110).
#define IDD_FRAME 101
#define IDD_WELCOME 102
#define IDD_LICENSE 103
#define IDD_DESTINATION 104
#define IDD_FILETYPES 105
#define IDD_CONNECTION 106
#define IDD_SUMMARY 107
#define IDD_PROGRESS 108
#define IDD_FINISH 109
#define IDD_LANGUAGE 111

// Bitmaps and icons.
#define IDB_LOGO 113     // 297 x 90 pixels, 8-bit palette, language page
#define IDI_PROGRAM 100  // the executable's icon (lowest icon id: the shell's)

// The version resource.
#define IDV_VERSION 1

// Frame (101): navigation buttons of class FlatButtonClass and the separator.
#define IDC_FRAME_CANCEL 8
#define IDC_FRAME_HELP 9
#define IDC_FRAME_NEXT 1000
#define IDC_FRAME_PREVIOUS 1001
#define IDC_FRAME_FINISHED 1002
#define IDC_FRAME_SEPARATOR 1018

// Language page (111). The logo picture has no id.
#define IDC_LANGUAGE_GROUP 1042
#define IDC_LANGUAGE_LIST 1039
#define IDC_LANGUAGE_DATE 1043

// Welcome page (102).
#define IDC_WELCOME_PART1 1021
#define IDC_WELCOME_PART2 1022
#define IDC_WELCOME_PART3 1023
#define IDC_WELCOME_PART4 1024
#define IDC_WELCOME_PART5 1037
#define IDC_WELCOME_PORTAL_LINK 1020  // owner-drawn push button

// Licence page (103).
#define IDC_LICENSE_TEXT 1004
#define IDC_LICENSE_PART1 1025
#define IDC_LICENSE_AGREE 1011

// Destination and shortcuts page (104).
#define IDC_DESTINATION_DIR_GROUP 1026
#define IDC_DESTINATION_DIR 1013
#define IDC_DESTINATION_BROWSE 1006  // FlatButtonClass
#define IDC_DESTINATION_SHORTCUT_GROUP 1027
#define IDC_DESTINATION_SHORTCUTS 1017  // list view

// File types page (105).
#define IDC_FILETYPES_INTRO 1028
#define IDC_FILETYPES_LIST 1007  // list view
#define IDC_FILETYPES_DESCRIPTION_GROUP 1029
#define IDC_FILETYPES_DESCRIPTION 1008

// Connection page (106).
#define IDC_CONNECTION_GROUP 1030
#define IDC_CONNECTION_MODEM 1011  // radio, ConnectionType 0
#define IDC_CONNECTION_LAN 1010    // radio, ConnectionType 1
#define IDC_CONNECTION_NONE 1012   // radio, ConnectionType 2
#define IDC_CONNECTION_PART2 1031
#define IDC_CONNECTION_USE_PROXY 1009
#define IDC_CONNECTION_PROXY_ADDRESS_LABEL 1015
#define IDC_CONNECTION_PROXY_ADDRESS 1013
#define IDC_CONNECTION_PROXY_PORT_LABEL 1016
#define IDC_CONNECTION_PROXY_PORT 1014
#define IDC_CONNECTION_PROXY_AUTH 1017
#define IDC_CONNECTION_PROXY_LOGIN_LABEL 1019
#define IDC_CONNECTION_PROXY_LOGIN 1018
#define IDC_CONNECTION_PROXY_PASSWORD_LABEL 1021
#define IDC_CONNECTION_PROXY_PASSWORD 1020

// Summary page (107).
#define IDC_SUMMARY_INTRO 1032
#define IDC_SUMMARY_TEXT 1004

// Progress page (108).
#define IDC_PROGRESS_INTRO 1033
#define IDC_PROGRESS_OVERALL_LABEL 1036
#define IDC_PROGRESS_OVERALL 1010  // progress bar
#define IDC_PROGRESS_STATUS 1014
#define IDC_PROGRESS_FILE 1011   // progress bar
#define IDC_PROGRESS_RETRY 1006  // FlatButtonClass, hidden

// Finish page (109).
#define IDC_FINISH_TEXT 1034
#define IDC_FINISH_RUN_PLAYER 1012
#define IDC_FINISH_SHOW_INFO 1011
#define IDC_FINISH_DEFAULT_APPS 1035
