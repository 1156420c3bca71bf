// The program's entry: runs the one global application object. Only a
// program that has no main() of its own pulls this in.
#include "platform/classlib/win_thread.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR commandLine, int show)
{
    return AfxWinMain(instance, prev, commandLine, show);
}
