#pragma once
// The windows the Win32 backend makes, for programs that inspect them from outside.
//
// Form: window class "VorlaneForm" (FormClassName), style WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN (a
// sizeable frame with system menu, minimise and maximise boxes), extended style 0, created hidden at
// its laid-out outer bounds and shown by the message loop. WS_HSCROLL / WS_VSCROLL are on while the
// client area is smaller than the controls' extent; scrolling moves the controls as a whole.
// Closing it (close box, system menu, Alt+F4) hides it and, for the main form, posts the quit request.
//
// Every form is owned by the application window: class "VorlaneApplication" (ApplicationClassName),
// WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, no size, at the screen's centre, captioned with the
// application's title ("Vorlane"). It is the taskbar entry, visible while the main form is shown;
// minimising the main form minimises it and hides the form, restoring it shows the form again.
//
// Controls are child windows, in creation order (EnumChildWindows and GetWindow(GW_CHILD/GW_HWNDNEXT)
// see that order), with control identifiers FirstControlId, FirstControlId + 1, ...:
//   Label        "Static"  SS_LEFT | SS_NOPREFIX; sized to its text
//   SpeedButton  "Button"  BS_RADIOBUTTON | BS_PUSHLIKE, no WS_TABSTOP; BM_GETCHECK is BST_CHECKED while
//                          down; a mouse press (or BM_CLICK) acts at once and never takes the focus
//   Edit         "Edit"    ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE; no length limit
//                          (EM_GETLIMITTEXT 0x7FFFFFFE)
//   Button       "Button"  BS_PUSHBUTTON | WS_TABSTOP (never BS_DEFPUSHBUTTON)
//   CheckBox     "Button"  BS_CHECKBOX | WS_TABSTOP; BM_GETCHECK gives the state
//   Image        "Static"  SS_OWNERDRAW | SS_NOTIFY; the bitmap drawn unscaled from the top-left; hand cursor
// Every child has WS_CHILD | WS_VISIBLE.
//
// Tooltips: one "tooltips_class32" window (TTS_ALWAYSTIP | TTS_NOPREFIX) owned by the form, made with the
// first hinted control; one tool per control with a hint, TTF_IDISHWND | TTF_SUBCLASS, uId the control's
// window, text the hint. Controls without a hint, and the form itself, have no tool.
//
// Keyboard: Tab, Shift+Tab and Enter are handled by the message loop (post WM_KEYDOWN, or send real
// input; a WM_KEYDOWN sent straight to a control bypasses the loop). Tab moves the focus in tab order;
// Enter clicks the focused push button (there is no default button). An edit box selects its whole
// text when the focus arrives by key or by the program, not by a click.
// The first activation of a form focuses its first control in tab order.
//
// Message boxes are the system's MessageBox (dialog class "#32770"), task-modal, with no owner (so
// centred on the screen): MB_OK for a message, MB_OK | MB_ICONERROR for the error report. Once it is
// dismissed, the window that was active before it is brought to the foreground again.

namespace ui::win32 {

inline constexpr const wchar_t* FormClassName = L"VorlaneForm";
inline constexpr const wchar_t* ApplicationClassName = L"VorlaneApplication";
inline constexpr int FirstControlId = 100;

}  // namespace ui::win32
