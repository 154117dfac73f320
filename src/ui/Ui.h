#pragma once
// The Qt Widgets user interface. Window thread only.
//   ProgramShell    what the application object asks of the windows: creating
//                   and destroying them, boxes, starting the engine
//   EngineWindows   the engine's view of the windows (status line, title, tray)
//   CallWindows     the call handling's view (call and incoming-call windows,
//                   sounds, headset, dial pad, call log and contacts)
//   DesktopActions  opening URLs and showing messages for event actions
//   CommandActions  the operations the command line may use
//   HeadsetButtons  the operations the headset's buttons use
//   CommandProcessor the command line and links, interpreted
//   DialPadLevels   the speaker and microphone levels and mutes
//   DialPad         the main window's "Phone" page (DialPadRules, NumberHistory
//                   and DialPadActions hold what it does without widgets)
//   Shortcuts       the shortcut buttons' list and presence (ShortcutPanel
//                   shows them on the dial pad, ShortcutDispatch runs them,
//                   ShortcutsDialog edits them)
//   MainWindow      the main window
//   CallWindow      the call tabs with their history and call buttons
//   IncomingCallWindow one small window per ringing incoming call
//   TransferDialog  the number a call is transferred, invited or forwarded to
//   MessageBoxes    the program's message boxes, always plain text
#include "ui/CommandProcessor.h"
#include "ui/MainWindow.h"
#include "ui/ProgramShell.h"
