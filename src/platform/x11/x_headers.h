#pragma once
// Every Xlib header the back end uses, included in one place. Xlib defines `Status` as a
// macro, which would hide platform::Status; it goes once all X headers are in (the Xlib
// functions it was written on simply return int).

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>

#undef Status
