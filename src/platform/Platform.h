// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The seam over the operating system. Each facility is a small free-standing
// piece with a Linux implementation on Qt and POSIX facilities:
//   DataFolders     where the program keeps its files, install location
//   PrivateFiles    files and folders open to their owner alone
//   FileReplacement writing a file so that a failed write keeps the old one
//   InstanceChannel finding a running copy of the same executable and handing
//                   it a command line, a raise or a close request
//   Autostart       start with the desktop session (XDG autostart entry)
//   CommandTail     the process command line as one text
//   UserAccounts    local user accounts by name
//   AddressWatcher  changes of the machine's IP addresses (netlink)
//   SoundCardWatcher sound cards coming and going (udev)
//   PowerEvents     suspend and resume (logind)
//   KeepAwake       keeping the machine awake during calls (logind inhibitor)
//   RunProgram      starting a program without a shell, with an argument vector
//   FreeMemory      memory the program freed, given back to the system
//   StartWarmUp     fonts and the session bus readied on helper threads at start
//   DesktopNotification notifications through the desktop's notification server
//   CrashHandler    the fatal signals' handler on a stack of its own, and the
//                   async-signal-safe pieces of a report (CrashText)
// Window thread only, unless a header says otherwise (RunProgram: any thread;
// CrashHandler's callback: inside the signal handler).
#include "platform/AddressWatcher.h"
#include "platform/Autostart.h"
#include "platform/CommandTail.h"
#include "platform/CrashHandler.h"
#include "platform/DataFolders.h"
#include "platform/DesktopNotification.h"
#include "platform/FileReplacement.h"
#include "platform/FreeMemory.h"
#include "platform/InstanceChannel.h"
#include "platform/KeepAwake.h"
#include "platform/PowerEvents.h"
#include "platform/PrivateFiles.h"
#include "platform/RunProgram.h"
#include "platform/SoundCardWatcher.h"
#include "platform/StartWarmUp.h"
#include "platform/UserAccounts.h"
