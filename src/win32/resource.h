// Identifiers of the Windows program's resources and controls, shared by the resource script
// and the code.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUTBOX 100
#define IDD_VIEWER 103
#define IDD_INFORMATION 107
#define IDR_HELP_PAGE 105
#define IDD_USAGE 106
#define IDI_APPLICATION_ICON 128
#define IDI_COMPUTER 136
#define IDB_DRIVE 137
// The ".info" document icon: the third icon group, which the registration names by index 2.
#define IDI_DOCUMENT 140

#define IDC_OPEN 1000
#define IDC_UNSELECTED_PICTURE 1001
#define IDC_SELECTED_PICTURE 1002
#define IDC_SAVE_UNSELECTED 1004
#define IDC_SAVE_SELECTED 1005
#define IDC_APPLICATION_ICON 1008
#define IDC_DETAILS 1009
#define IDC_ZOOM_SHOWN 1010
#define IDC_STATUS 1011
#define IDC_HELP_BUTTON 57670
#define IDC_ABOUT_VERSION 1101
#define IDC_ABOUT_COPYRIGHT 1102
#define IDC_ABOUT_FORMATS 1103

// The Information dialog: each label has an id, so its text comes from the table of texts.
#define IDC_INFO_TYPE_LABEL 1200
#define IDC_INFO_TYPE 1201
#define IDC_INFO_TOOL_LABEL 1202
#define IDC_INFO_TOOL 1203
#define IDC_INFO_STACK_LABEL 1204
#define IDC_INFO_STACK 1205
#define IDC_INFO_KEEP_POSITION 1206
#define IDC_INFO_TOOLTYPES_LABEL 1207
#define IDC_INFO_TOOLTYPES 1208
#define IDC_INFO_NEW 1209
#define IDC_INFO_EDIT 1210
#define IDC_INFO_REMOVE 1211
#define IDC_INFO_UP 1212
#define IDC_INFO_DOWN 1213
#define IDC_INFO_SWITCH 1214
#define IDC_INFO_DRAWER 1215
#define IDC_INFO_LEFT_LABEL 1216
#define IDC_INFO_LEFT 1217
#define IDC_INFO_TOP_LABEL 1218
#define IDC_INFO_TOP 1219
#define IDC_INFO_WIDTH_LABEL 1220
#define IDC_INFO_WIDTH 1221
#define IDC_INFO_HEIGHT_LABEL 1222
#define IDC_INFO_HEIGHT 1223
#define IDC_INFO_VIEW_LABEL 1224
#define IDC_INFO_VIEW 1225

// Commands of the keyboard and of the window menu. The system keeps the low four bits of
// a window menu command for itself, so these are multiples of 16.
#define IDM_ZOOM_IN 0x0200
#define IDM_ZOOM_OUT 0x0210
#define IDM_ACTUAL_SIZE 0x0220
#define IDM_FIT 0x0230
#define IDM_NEXT_ICON 0x0240
#define IDM_PREVIOUS_ICON 0x0250
#define IDM_COPY 0x0260
#define IDM_COPY_UNSELECTED 0x0270
#define IDM_COPY_SELECTED 0x0280
#define IDM_DETAILS 0x0290
#define IDM_FIRST_ICON 0x02A0
#define IDM_LAST_ICON 0x02B0
#define IDM_WORKBENCH_SELECTED 0x02C0
#define IDM_PALETTE_FILE 0x02D0
#define IDM_BACKGROUND_FIRST 0x0300  // one command per background choice, 16 apart
#define IDM_PALETTE_FIRST 0x0400     // one per named palette, 16 apart
#define IDM_LAYER_FIRST 0x0500       // one per layer, 16 apart
// The arrow keys, which move a zoomed picture.
#define IDM_PAN_LEFT 0x0600
#define IDM_PAN_RIGHT 0x0610
#define IDM_PAN_UP 0x0620
#define IDM_PAN_DOWN 0x0630

// Editing the icon.
#define IDM_INFORMATION 0x0700
#define IDM_REPLACE_UNSELECTED 0x0710
#define IDM_REPLACE_SELECTED 0x0720
#define IDM_SAVE_ICON 0x0730
#define IDM_SAVE_ICON_AS 0x0740
#define IDM_UNDO 0x0750
#define IDM_REDO 0x0760
#define IDM_DITHER 0x0770
#define IDM_KIND_FIRST 0x0800  // one per picture kind, 16 apart

// The window menu's last two commands; they differ in bit 0, so they are compared after
// masking with 0xFFF1.
#define IDM_ABOUT 16
#define IDM_REGISTER 17
