/*
 * Answers an accessibility client's questions about a flat button by wrapping the system's
 * standard object for the window. flatButtonAccessibleObject has loadOleacc fill three shared
 * function pointers, creates the standard object, wraps it in a ButtonObject and turns that into
 * the message result. Name, role, state and default action of the button itself are worked out
 * anew at each call; the other questions go on to the standard object. The pointers must be filled
 * before a ButtonObject exists, because its methods call allocString without testing it. The
 * object lives by its reference count, not by the window's life.
 */
#include "ui/FlatButtonAccessible.h"

#include <oleacc.h>

#include <new>

#include "core/SystemLibrary.h"

namespace {

// oleacc is not among the DLLs the setup imports; it comes from the system
// directory when an accessibility client first asks.
// The strings handed to the client come from oleaut32, loaded the same way.
using CreateObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using ResultFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using AllocStringFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);

CreateObjectFunction createObject = nullptr;
ResultFunction resultFromObject = nullptr;
AllocStringFunction allocString = nullptr;

// Loaded once, at the first question, and kept for the process's life: an
// accessible object handed to a client may outlive the button and the
// wizard, and its code calls into both libraries.
bool loadOleacc() {
    // allocString is set last and only when the other two were found, so this one test stands for
    // all three.
    if (allocString != nullptr) return true;
    static SystemLibrary oleacc("oleacc.dll");
    static SystemLibrary oleaut("oleaut32.dll");
    createObject =
        oleacc.function<CreateObjectFunction>("CreateStdAccessibleObject");
    resultFromObject = oleacc.function<ResultFunction>("LresultFromObject");
    // Left null when either oleacc function is missing, even if oleaut32 has its own; otherwise
    // the test at the top would report success with a null pointer among the three.
    allocString =
        createObject != nullptr && resultFromObject != nullptr
            ? oleaut.function<AllocStringFunction>("SysAllocStringLen")
            : nullptr;
    return allocString != nullptr;
}

// The button's text as a screen reader says it: "&&" is an ampersand, a
// single "&" only marks the mnemonic.
BSTR spokenName(HWND button) {
    // Zeroed, so a window that is gone or has no text gives an empty name.
    char text[256] = {};
    GetWindowTextA(button, text, sizeof text);
    char* to = text;
    for (const char* from = text; *from != '\0'; ++from) {
        // Steps over the mark and copies what follows it: "Save && E&xit" becomes "Save & Exit". A
        // mark at the very end is dropped, and the loop must stop there, since its own step would
        // otherwise carry it past the terminator.
        if (*from == '&' && *++from == '\0') break;
        *to++ = *from;
    }
    OLECHAR name[256];
    // The length is given, so no terminator is converted or counted. An empty text gives length 0,
    // for which SysAllocStringLen still returns a valid empty string; null therefore means that
    // the allocation failed.
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text, int(to - text), name, 256);
    return allocString(name, UINT(length));
}

// Clients name the object itself by the integer 0. A VARIANT of another type or value counts as a
// child, and the question is left to the standard object.
bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// Delegates to the standard object and answers the parts that make the
// window a push button.
class ButtonObject final : public IAccessible {
public:
    // Takes over the caller's reference to the standard object without adding one.
    ButtonObject(HWND button, IAccessible* standard)
        : button_(button), standard_(standard) {}

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the client must release.
            AddRef();
            return S_OK;
        }
        // IEnumVARIANT, IOleWindow and the like: the standard object's.
        return standard_->QueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        // Kept in a local because the member is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale,
                             ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    // Ids come from the same object that Invoke passes them to, so the two must stay delegated
    // together.
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                               LCID locale, DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                        DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argument) override {
        return standard_->Invoke(id, iid, locale, flags, parameters, result,
                                 exception, argument);
    }

    // IAccessible: what a push button says.
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override {
        if (!isSelf(child)) return standard_->get_accName(child, name);
        if (name == nullptr) return E_POINTER;
        *name = spokenName(button_);
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override {
        if (!isSelf(child)) return standard_->get_accRole(child, role);
        if (role == nullptr) return E_POINTER;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override {
        if (!isSelf(child)) return standard_->get_accState(child, state);
        if (state == nullptr) return E_POINTER;
        // A visible, enabled button without the focus reports this flag alone. IsWindowVisible
        // also looks at the parents, so a button on a hidden page is invisible. GetFocus sees only
        // the calling thread's focus, so the focused flag depends on the call running on the
        // button's thread.
        LONG flags = STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowVisible(button_)) flags |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(button_)) flags |= STATE_SYSTEM_UNAVAILABLE;
        if (GetFocus() == button_) flags |= STATE_SYSTEM_FOCUSED;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!isSelf(child))
            return standard_->get_accDefaultAction(child, action);
        if (action == nullptr) return E_POINTER;
        *action = allocString(L"Press", 5);
        return *action != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP accDoDefaultAction(VARIANT child) override {
        if (!isSelf(child)) return standard_->accDoDefaultAction(child);
        // Tested here because a posted message reaches a disabled window too; disabling holds back
        // only mouse and keyboard input.
        if (!IsWindowEnabled(button_)) return E_FAIL;
        // Posted: the client's call must not wait for what the click does
        // (a page change, a box, the end of the wizard).
        PostMessageA(button_, BM_CLICK, 0, 0);
        // Returned before the click has run, so success does not mean that the action is finished.
        return S_OK;
    }

    // IAccessible: the standard object's answers.
    STDMETHODIMP get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    STDMETHODIMP get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child,
                                  LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    STDMETHODIMP get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    STDMETHODIMP get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    STDMETHODIMP accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    STDMETHODIMP accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                             VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    STDMETHODIMP accNavigate(LONG direction, VARIANT start,
                             VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    STDMETHODIMP accHitTest(LONG x, LONG y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    STDMETHODIMP put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    STDMETHODIMP put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that outside code can end the object only through Release. Gives back the
    // reference taken over at construction.
    virtual ~ButtonObject() { standard_->Release(); }

    HWND button_;
    IAccessible* standard_;
    // The first reference belongs to the creator, which drops it at the end of
    // flatButtonAccessibleObject.
    ULONG references_ = 1;
};

}  // namespace

LRESULT flatButtonAccessibleObject(HWND button, WPARAM wParam) {
    if (!loadOleacc()) return 0;
    IAccessible* standard = nullptr;
    // The client area is asked for whatever the message named, so the caller must come here only
    // for OBJID_CLIENT.
    if (FAILED(createObject(button, OBJID_CLIENT, __uuidof(IAccessible),
                            reinterpret_cast<void**>(&standard))) ||
        standard == nullptr)
        return 0;
    // The new object owns the standard one from here on.
    auto* object = new (std::nothrow) ButtonObject(button, standard);
    // Without a wrapper nobody else would release the standard object.
    if (object == nullptr) {
        standard->Release();
        return 0;
    }
    // Needs the message's own wParam to prepare the answer for the asking client.
    const LRESULT result =
        resultFromObject(__uuidof(IAccessible), wParam, object);
    // On success the result holds its own reference and the object lives on for the client. On
    // failure this is the last one, and it frees the wrapper and the standard object together.
    object->Release();
    return result;
}
