// CNavigateFilter: one address that a filtered web control is about to go
// to. The private schemes are the client's: "qvonew:" opens the address as
// http in the external browser, "qvoold:" in the same control, both signed
// for the player (unless the client runs offline).
#pragma once
#include <winsock2.h>

#include "platform/classlib/classlib.h"

class CFixHtmlView;

extern const char kNewSchemePrefix[];  // "qvonew:"
extern const char kOldSchemePrefix[];  // "qvoold:"
extern const char kAppSchemePrefix[];  // "qvoapp:"

class CNavigateFilter {
public:
    CNavigateFilter(CFixHtmlView* control, const char* address);
    virtual ~CNavigateFilter();
    CNavigateFilter(const CNavigateFilter&) = delete;
    CNavigateFilter& operator=(const CNavigateFilter&) = delete;

    // Case is ignored.
    virtual bool IsOldScheme() const;
    virtual bool IsNewScheme() const;
    // The whole address is "about:blank".
    virtual bool IsAboutBlank() const;
    virtual bool IsHttp() const;
    virtual bool IsAppScheme() const;
    // True for the private schemes: the browser must not go there, the
    // control runs Execute after the browser's event.
    virtual bool Intercept() const;
    virtual int Execute();
    // "http" and the address from its first ':' on ("http" without a ':').
    virtual CString ToHttpUrl() const;

    const CString& GetAddress() const { return address_; }

private:
    CString address_;
    CFixHtmlView* control_;
};
