/*
 * Hosts the WebBrowser ActiveX control in a window behind the IWebHost interface, with one
 * reference-counted object acting as the control's client site, in-place site, frame and event
 * sink. Create initializes OLE on the thread, creates the control, gives it this object as its
 * site, activates it in place over the parent and subscribes to its navigation events; Destroy
 * undoes these steps and drops the creator's reference. Events arrive through Invoke and reach
 * IWebHostEvents as 8-bit strings. AfxCreateWebHost makes the real host unless a factory was
 * installed with AfxSetWebHostFactory.
 */
#include "platform/classlib/web_host.h"
#include "platform/classlib/afx_core.h"
#include <ole2.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <vector>
#include <exception>

namespace {

// Null means AfxCreateWebHost builds the real control host.
WebHostFactory g_factory = nullptr;

// BSTR or VARIANT text in the 8-bit code page.
CString FromWide(const wchar_t* text, int length = -1)
{
    CString out;
    if (!text) return out;
    // With length -1 the measured size counts the terminator; with an explicit length it does not,
    // so the buffer gets one extra zeroed byte: 3 characters give n = 3 and a buffer of 4.
    int n = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    std::vector<char> buf((size_t)n + 1, 0);
    ::WideCharToMultiByte(CP_ACP, 0, text, length, buf.data(), n, nullptr, nullptr);
    out = buf.data();
    return out;
}

BSTR ToBstr(const char* text)
{
    if (!text) return nullptr;
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // A string that fails to convert becomes an empty BSTR rather than null.
    if (n <= 0) return ::SysAllocString(L"");
    // n counts the terminator, so "hi" gives n = 3 and a BSTR of length 2, whose allocation
    // already has room for the terminator the second conversion writes.
    BSTR b = ::SysAllocStringLen(nullptr, (UINT)(n - 1));
    if (b) ::MultiByteToWideChar(CP_ACP, 0, text, -1, b, n);
    return b;
}

// Follows chains of by-reference VARIANTs to the one holding a value; null stays null.
const VARIANT* Deref(const VARIANT* v)
{
    while (v && V_VT(v) == (VT_BYREF | VT_VARIANT)) v = V_VARIANTREF(v);
    return v;
}

CString VariantText(const VARIANT* v)
{
    v = Deref(v);
    if (!v) return CString();
    // Only strings, direct or by reference, yield text; any other type yields an empty string.
    if (V_VT(v) == VT_BSTR) return FromWide(V_BSTR(v));
    if (V_VT(v) == (VT_BYREF | VT_BSTR) && V_BSTRREF(v)) return FromWide(*V_BSTRREF(v));
    return CString();
}

long VariantLong(const VARIANT* v)
{
    v = Deref(v);
    if (!v) return 0;
    // Only 32-bit and 16-bit integers are read; any other type, or a null reference, gives 0.
    switch (V_VT(v)) {
        case VT_I4:
            return V_I4(v);
        case VT_UI4:
            return (long)V_UI4(v);
        case VT_I2:
            return V_I2(v);
        case VT_BYREF | VT_I4:
            return V_I4REF(v) ? *V_I4REF(v) : 0;
        default:
            return 0;
    }
}

VARIANT_BOOL* CancelRef(VARIANT* v)
{
    // Only a by-reference boolean can carry a cancel answer back to the control.
    if (v && V_VT(v) == (VT_BYREF | VT_BOOL)) return V_BOOLREF(v);
    return nullptr;
}

// The control site of one WebBrowser control: client site, in-place site and frame, and the
// DWebBrowserEvents2 sink, in one reference-counted object.
class RealWebHost : public IWebHost,
                    public IOleClientSite,
                    public IOleInPlaceSite,
                    public IOleInPlaceFrame,
                    public IDispatch {
public:
    RealWebHost() = default;

    // ---- IWebHost
    bool Create(HWND parent, const RECT& rect, IWebHostEvents* events) override
    {
        // OLE must be initialized on this thread before the control can be created.
        if (!AfxOleInit()) return false;
        m_parent = parent;
        m_rect = rect;
        m_events = events;
        HRESULT hr = ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                        reinterpret_cast<void**>(&m_ole));
        if (FAILED(hr) || !m_ole) {
            AfxTrace("classlib: WebBrowser control not available (0x%08lX)\n", (unsigned long)hr);
            m_ole = nullptr;
            return false;
        }
        // The site is set before activation so the control can reach it while activating; any
        // failure past creation leaves teardown to Destroy.
        if (FAILED(m_ole->SetClientSite(static_cast<IOleClientSite*>(this)))) return Fail();
        ::OleSetContainedObject(m_ole, TRUE);
        RECT r = rect;
        // In-place activation puts the control inside parent at rect, using this object's
        // GetWindow and GetWindowContext.
        if (FAILED(m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0,
                                 parent, &r)))
            return Fail();
        if (FAILED(m_ole->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser))) ||
            !m_browser)
            return Fail();
        // Event subscription is optional: if any step fails, Create still succeeds and no events
        // are forwarded.
        IConnectionPointContainer* cpc = nullptr;
        if (SUCCEEDED(m_ole->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))) &&
            cpc) {
            if (SUCCEEDED(cpc->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_cp)) && m_cp) {
                if (FAILED(m_cp->Advise(static_cast<IDispatch*>(this), &m_cookie))) {
                    m_cp->Release();
                    m_cp = nullptr;
                }
            }
            cpc->Release();
        }
        return true;
    }

    void Destroy() override
    {
        // Clearing the sink first stops Invoke from forwarding events raised during teardown.
        m_events = nullptr;
        if (m_cp) {
            m_cp->Unadvise(m_cookie);
            m_cp->Release();
            m_cp = nullptr;
        }
        if (m_browser) {
            m_browser->Release();
            m_browser = nullptr;
        }
        if (m_ole) {
            IOleInPlaceObject* ip = nullptr;
            if (SUCCEEDED(m_ole->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip))) &&
                ip) {
                // The control is deactivated, closed without saving and cut off from this site, so
                // it drops its references to this object before the final Release.
                ip->InPlaceDeactivate();
                ip->Release();
            }
            m_ole->Close(OLECLOSE_NOSAVE);
            m_ole->SetClientSite(nullptr);
            m_ole->Release();
            m_ole = nullptr;
        }
        // This may delete the object, so no member is touched afterwards.
        Release();  // the creator's reference
    }

    void Move(const RECT& rect) override
    {
        m_rect = rect;
        if (!m_ole) return;
        IOleInPlaceObject* ip = nullptr;
        if (SUCCEEDED(m_ole->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ip))) && ip) {
            // The same rectangle serves as both position and clip.
            ip->SetObjectRects(&rect, &rect);
            ip->Release();
        }
    }

    HRESULT Navigate(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                     const void* postData, DWORD postLength) override
    {
        // Fails without a browser, as before Create or after Destroy, or without a URL.
        if (!m_browser || !url) return E_FAIL;
        BSTR bUrl = ToBstr(url);
        VARIANT vFlags, vTarget, vPost, vHeaders;
        ::VariantInit(&vFlags);
        ::VariantInit(&vTarget);
        ::VariantInit(&vPost);
        ::VariantInit(&vHeaders);
        // Flags go as a 32-bit integer; target and headers stay empty variants when not given.
        V_VT(&vFlags) = VT_I4;
        V_I4(&vFlags) = (LONG)flags;
        if (targetFrame) {
            V_VT(&vTarget) = VT_BSTR;
            V_BSTR(&vTarget) = ToBstr(targetFrame);
        }
        if (headers) {
            V_VT(&vHeaders) = VT_BSTR;
            V_BSTR(&vHeaders) = ToBstr(headers);
        }
        if (postData) {
            // A zero length means postData is a null-terminated string, measured with lstrlenA.
            DWORD n = postLength ? postLength : (DWORD)lstrlenA(static_cast<const char*>(postData));
            SAFEARRAY* sa = ::SafeArrayCreateVector(VT_UI1, 0, n);
            if (sa) {
                void* p = nullptr;
                if (SUCCEEDED(::SafeArrayAccessData(sa, &p)) && p) {
                    memcpy(p, postData, n);
                    ::SafeArrayUnaccessData(sa);
                }
                // The body goes as a zero-based byte array; if the array cannot be made, the
                // request is sent without a body.
                V_VT(&vPost) = VT_ARRAY | VT_UI1;
                V_ARRAY(&vPost) = sa;
            }
        }
        // Every string and the array made above are freed whatever the call returns; vFlags holds
        // no resource and needs no clearing.
        HRESULT hr = m_browser->Navigate(bUrl, &vFlags, &vTarget, &vPost, &vHeaders);
        ::SysFreeString(bUrl);
        ::VariantClear(&vTarget);
        ::VariantClear(&vPost);
        ::VariantClear(&vHeaders);
        return hr;
    }

    void Stop() override
    {
        if (m_browser) m_browser->Stop();
    }

    CString GetLocationURL() override
    {
        CString out;
        BSTR b = nullptr;
        if (m_browser && SUCCEEDED(m_browser->get_LocationURL(&b)) && b) {
            out = FromWide(b);
            ::SysFreeString(b);
        }
        return out;
    }

    // The links collection of the shown document, or null (AddRef'ed).
    IHTMLElementCollection* Links()
    {
        if (!m_browser) return nullptr;
        IDispatch* disp = nullptr;
        // No document yields null.
        if (FAILED(m_browser->get_Document(&disp)) || !disp) return nullptr;
        IHTMLDocument2* doc = nullptr;
        HRESULT hr = disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
        disp->Release();
        if (FAILED(hr) || !doc) return nullptr;
        IHTMLElementCollection* links = nullptr;
        if (FAILED(doc->get_links(&links))) links = nullptr;
        // The document is released once its links are taken, so only the collection's reference
        // reaches the caller.
        doc->Release();
        return links;
    }

    IHTMLElement* LinkAt(int index)
    {
        IHTMLElementCollection* links = Links();
        if (!links) return nullptr;
        VARIANT name, at;
        ::VariantInit(&name);
        ::VariantInit(&at);
        // A number as the name selects by position, so index 0 is the first link.
        V_VT(&name) = VT_I4;
        V_I4(&name) = index;
        V_VT(&at) = VT_I4;
        V_I4(&at) = 0;
        IDispatch* item = nullptr;
        IHTMLElement* element = nullptr;
        if (SUCCEEDED(links->item(name, at, &item)) && item) {
            if (FAILED(item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element))))
                element = nullptr;
            item->Release();
        }
        links->Release();
        return element;
    }

    int GetLinkCount() override
    {
        IHTMLElementCollection* links = Links();
        if (!links) return 0;
        long n = 0;
        // A failed or negative count becomes 0.
        if (FAILED(links->get_length(&n)) || n < 0) n = 0;
        links->Release();
        return (int)n;
    }

    bool GetLinkText(int index, CString& text) override
    {
        text.Empty();
        IHTMLElement* element = LinkAt(index);
        if (!element) return false;
        BSTR b = nullptr;
        // Success depends on the call alone, so a link with no text returns true with an empty
        // string.
        bool ok = SUCCEEDED(element->get_innerText(&b));
        if (ok && b) text = FromWide(b);
        if (b) ::SysFreeString(b);
        element->Release();
        return ok;
    }

    bool ClickLink(int index) override
    {
        IHTMLElement* element = LinkAt(index);
        if (!element) return false;
        bool ok = SUCCEEDED(element->click());
        element->Release();
        return ok;
    }

    // Returned without AddRef; it stays valid only until Destroy releases it.
    IUnknown* GetBrowser() override { return m_browser; }

    // ---- IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown always yields the IOleClientSite pointer, giving the object one COM identity
        // whichever interface is asked for.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
            *out = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *out = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        // Every successful query adds a reference the caller must release.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)::InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG n = ::InterlockedDecrement(&m_refs);
        // The last release deletes the object; the private destructor leaves this as the only way
        // to destroy it.
        if (n == 0) delete this;
        return (ULONG)n;
    }

    // ---- IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** c) override
    {
        // No container is offered; the out pointer is nulled before failing.
        if (c) *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // ---- IOleWindow (site and frame)
    STDMETHODIMP GetWindow(HWND* h) override
    {
        // The parent window serves as both the site's and the frame's window.
        if (!h) return E_POINTER;
        *h = m_parent;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // ---- IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        // The frame is this object and gets a reference for the caller; no separate document
        // window is given.
        if (frame) {
            *frame = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
        }
        if (doc) *doc = nullptr;
        // The control is positioned and clipped to the last rectangle given by Create, Move or
        // OnPosRectChange.
        if (pos) *pos = m_rect;
        if (clip) *clip = m_rect;
        if (info) {
            info->fMDIApp = FALSE;
            // The top-level window containing the parent is reported as the frame.
            info->hwndFrame = ::GetAncestor(m_parent, GA_ROOT);
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT r) override
    {
        // A rectangle change the control asks for is granted at once.
        if (r) Move(*r);
        return S_OK;
    }

    // ---- IOleInPlaceUIWindow / IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE: keystrokes are never taken as frame accelerators.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // ---- IDispatch (DWebBrowserEvents2)
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override
    {
        // Events after Destroy, or without arguments, are acknowledged and ignored.
        if (!m_events || !params) return S_OK;
        VARIANT* a = params->rgvarg;  // the arguments in reverse order
        UINT n = params->cArgs;
        try {
            switch (id) {
                case DISPID_BEFORENAVIGATE2:
                    // BeforeNavigate2's seven arguments are stored last-first: a[5] is the URL,
                    // a[4] the flags, a[3] the target frame, a[1] the headers and a[0] the
                    // by-reference cancel flag, through which the handler's answer goes back.
                    if (n >= 7) {
                        bool cancel = false;
                        CString url = VariantText(&a[5]), frame = VariantText(&a[3]),
                                headers = VariantText(&a[1]);
                        m_events->OnHostBeforeNavigate2(url, (DWORD)VariantLong(&a[4]), frame, headers,
                                                        &cancel);
                        if (VARIANT_BOOL* c = CancelRef(&a[0])) *c = cancel ? VARIANT_TRUE : VARIANT_FALSE;
                    }
                    break;
                case DISPID_NAVIGATECOMPLETE2:
                    // The URL is the last of two arguments, so it sits at a[0].
                    if (n >= 2) m_events->OnHostNavigateComplete2(VariantText(&a[0]));
                    break;
                case DISPID_DOCUMENTCOMPLETE:
                    if (n >= 2) m_events->OnHostDocumentComplete(VariantText(&a[0]));
                    break;
                case DISPID_NAVIGATEERROR:
                    // Of five arguments, a[3] is the URL, a[2] the frame, a[1] the status code and
                    // a[0] the cancel flag.
                    if (n >= 5) {
                        bool cancel = false;
                        CString url = VariantText(&a[3]), frame = VariantText(&a[2]);
                        m_events->OnHostNavigateError(url, frame, (DWORD)VariantLong(&a[1]), &cancel);
                        if (VARIANT_BOOL* c = CancelRef(&a[0])) *c = cancel ? VARIANT_TRUE : VARIANT_FALSE;
                    }
                    break;
                default:
                    break;
            }
        } catch (...) {
            // A handler's exception is logged and swallowed so it never unwinds into the control's
            // call.
            AfxTrace("classlib: a browser event handler threw (dispid %ld)\n", (long)id);
        }
        return S_OK;
    }

private:
    ~RealWebHost() = default;
    bool Fail()
    {
        return false;  // the view calls Destroy, which releases what was made
    }

    // Starts at 1 for the creator's reference, which Destroy drops.
    LONG m_refs = 1;
    HWND m_parent = nullptr;
    RECT m_rect = {0, 0, 0, 0};
    IWebHostEvents* m_events = nullptr;
    IOleObject* m_ole = nullptr;
    IWebBrowser2* m_browser = nullptr;
    // Set only while subscribed; m_cookie identifies the subscription for Unadvise.
    IConnectionPoint* m_cp = nullptr;
    DWORD m_cookie = 0;
};

}  // namespace

WebHostFactory AfxSetWebHostFactory(WebHostFactory factory)
{
    // Returns the previous factory so a caller can restore it.
    WebHostFactory old = g_factory;
    g_factory = factory;
    return old;
}

IWebHost* AfxCreateRealWebHost() { return new RealWebHost; }

IWebHost* AfxCreateWebHost() { return g_factory ? g_factory() : AfxCreateRealWebHost(); }

BOOL AfxOleInit()
{
    static thread_local int state = 0;  // 0 not tried, 1 ok, -1 failed
    // OLE is tried once per thread; later calls return the cached result, so a failure is not
    // retried.
    if (state == 0) {
        HRESULT hr = ::OleInitialize(nullptr);
        state = (SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE) ? 1 : -1;
        if (hr == RPC_E_CHANGED_MODE) state = -1;  // the thread is in the multi-threaded apartment
    }
    return state == 1;
}

// Initializes OLE on the calling thread and ignores the result.
void AfxEnableControlContainer() { AfxOleInit(); }
