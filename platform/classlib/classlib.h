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
#include "platform/classlib/doc_view.h"
#include "platform/classlib/frame_wnd.h"
#include "platform/classlib/form_view.h"
#include "platform/classlib/splitter_wnd.h"
#include "platform/classlib/internet_session.h"
#include "platform/classlib/web_host.h"
#include "platform/classlib/html_view.h"
// The asynchronous socket is included on its own (platform/classlib/async_socket.h):
// it brings winsock2.h, which must come before windows.h.
