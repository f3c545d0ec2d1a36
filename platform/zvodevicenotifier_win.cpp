// Windows: WM_DEVICECHANGE. The system broadcasts the arrival and removal
// of ports and volumes to every top-level window; a native event filter
// sees those that reach the program's own Qt windows, and a hidden
// top-level window of ours (never shown) receives them also where the
// program has none yet, and is registered for the COM-port interface, whose
// arrival some drivers announce only to registered windows.
#include "zvodevicenotifier.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dbt.h>

namespace {

const wchar_t kWindowClass[] = L"zvoTonwerkDeviceWatch";
// GUID_DEVINTERFACE_COMPORT (ntddser.h, which not every tool chain ships).
const GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

class WindowsDeviceNotifier;

// Whether a WM_DEVICECHANGE means that the list of ports or volumes may
// have changed.
bool listsMayHaveChanged(UINT message, WPARAM wParam)
{
    if (message != WM_DEVICECHANGE)
        return false;
    switch (wParam) {
    case DBT_DEVICEARRIVAL:
    case DBT_DEVICEREMOVECOMPLETE:
    case DBT_DEVNODES_CHANGED:
        return true;
    default:
        return false;
    }
}

class WindowsDeviceNotifier : public zvoDeviceNotifier, public QAbstractNativeEventFilter
{
public:
    explicit WindowsDeviceNotifier(QObject *parent) : zvoDeviceNotifier(parent)
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installNativeEventFilter(this);
        createWindow();
    }

    ~WindowsDeviceNotifier() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        if (m_registration)
            UnregisterDeviceNotification(m_registration);
        if (m_window)
            DestroyWindow(m_window);
    }

    bool coversPorts() const override { return m_window != nullptr; }
    bool coversVolumes() const override { return m_window != nullptr; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd != m_window && listsMayHaveChanged(msg->message, msg->wParam))
            emit deviceEvent();
        return false;   // others may want it too
    }

private:
    void createWindow()
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowsDeviceNotifier::windowProc;
        wc.hInstance = instance;
        wc.lpszClassName = kWindowClass;
        RegisterClassExW(&wc);   // fails harmlessly when registered already
        // A top-level window (not a message-only one): only those get the
        // broadcasts.
        m_window = CreateWindowExW(0, kWindowClass, L"zvoTonwerk devices", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                   nullptr, instance, nullptr);
        if (!m_window)
            return;
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = kComPortInterface;
        m_registration = RegisterDeviceNotificationW(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (listsMayHaveChanged(message, wParam)) {
            auto *self = reinterpret_cast<WindowsDeviceNotifier *>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self)
                emit self->deviceEvent();
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    HDEVNOTIFY m_registration = nullptr;
};

} // namespace

zvoDeviceNotifier *zvoDeviceNotifier::create(QObject *parent)
{
    auto *notifier = new WindowsDeviceNotifier(parent);
    if (notifier->coversPorts())
        return notifier;
    delete notifier;
    return nullptr;
}
