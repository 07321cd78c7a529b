// Identifiers of the Windows program's resources and controls, shared by the resource script
// and the code.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUTBOX 100
#define IDD_VIEWER 103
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

// The window menu's last two commands; they differ in bit 0, so they are compared after
// masking with 0xFFF1.
#define IDM_ABOUT 16
#define IDM_REGISTER 17
