// The class library: strings, geometry, collections, GDI, application and
// threads, windows with message maps, dialogs and controls.
#pragma once
#include "platform/classlib/afx_core.h"
#include "platform/classlib/object.h"
#include "platform/classlib/cstring.h"
#include "platform/classlib/geometry.h"
#include "platform/classlib/collections.h"
#include "platform/classlib/gdi.h"
#include "platform/classlib/handle_map.h"
#include "platform/classlib/message_map.h"
#include "platform/classlib/wnd.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/win_thread.h"
#include "platform/classlib/dialog.h"
#include "platform/classlib/controls.h"
