#include "device/NotifiedHidWatcher.h"

#include "device/HidApiDevice.h"
#include "device/HidDeviceList.h"
#include "device/HidIoThread.h"
#include "device/HidNotice.h"
#include "device/PolledHidWatcher.h"

#include <windows.h>

#include <QPointer>
#include <QTimer>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kWindowClass[] = L"VelkorHidNotices";

// The system's interface paths and hidapi's name the same interface in
// different letter case.
QString keyOf(const QString& path) {
    return path.toCaseFolded();
}

LRESULT CALLBACK noticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_DEVICECHANGE) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the watcher that made the window
        auto* watcher = reinterpret_cast<NotifiedHidWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (watcher)
            watcher->take(wParam, lParam);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = noticeWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

} // namespace

struct NotifiedHidWatcher::Impl {
    Source source = Source::Notices;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    bool running = false;
    bool scanning = false;
    bool scanAgain = false;
    quint64 generation = 0; // tells this start's work from an older start's
    HWND window = nullptr;
    void* registration = nullptr;        // the window's registration for the notices
    QPointer<PolledHidWatcher> fallback; // a child: stop() may run while it emits
    std::shared_ptr<HidIoThread> io;
    std::map<QString, HidDevicePtr> devices; // by keyOf(path): a removal hands back the arrival's object
    std::set<QString> goneWhileScanning;     // keys of removals heard while a list was being taken

    bool current(quint64 started) const { return running && generation == started; }
};

NotifiedHidWatcher::NotifiedHidWatcher(QObject* parent, Source source, unsigned short vendorId,
                                       unsigned short productId)
    : HidDeviceWatcher(parent), m_impl(std::make_unique<Impl>()) {
    m_impl->source = source;
    m_impl->vendorId = vendorId;
    m_impl->productId = productId;
}

NotifiedHidWatcher::~NotifiedHidWatcher() {
    stop();
}

void NotifiedHidWatcher::start() {
    Impl& d = *m_impl;
    if (d.running)
        return;
    d.running = true;
    const quint64 generation = ++d.generation;

    // Registered before the first list is taken, so an interface that comes in
    // between is not missed; one seen by both is announced once.
    if (d.source == Source::Notices && registerWindowClass())
        d.window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), this);
    if (d.window) {
        d.registration = registerHidNotices(reinterpret_cast<quintptr>(d.window));
        if (!d.registration) {
            DestroyWindow(d.window);
            d.window = nullptr;
        }
    }
    if (!d.window) {
        d.fallback = new PolledHidWatcher(this);
        connect(d.fallback, &HidDeviceWatcher::arrival, this, &HidDeviceWatcher::arrival);
        connect(d.fallback, &HidDeviceWatcher::removal, this, &HidDeviceWatcher::removal);
        d.fallback->start();
        return;
    }
    d.io = HidIoThread::shared();
    // The first list is delivered from the event loop, never from start().
    QTimer::singleShot(0, this, [this, generation] { rescan(generation); });
}

void NotifiedHidWatcher::stop() {
    Impl& d = *m_impl;
    d.running = false;
    unregisterHidNotices(d.registration);
    d.registration = nullptr;
    if (d.window) {
        DestroyWindow(d.window);
        d.window = nullptr;
    }
    if (d.fallback) {
        d.fallback->stop();
        d.fallback->deleteLater();
        d.fallback = nullptr;
    }
    d.io.reset();
    // A later start announces what is present then, afresh, and takes its own
    // list even while this start's is still being taken.
    d.devices.clear();
    d.goneWhileScanning.clear();
    d.scanning = false;
    d.scanAgain = false;
}

bool NotifiedHidWatcher::polling() const {
    return !m_impl->fallback.isNull();
}

quintptr NotifiedHidWatcher::window() const {
    return reinterpret_cast<quintptr>(m_impl->window);
}

void NotifiedHidWatcher::take(quintptr wParam, qintptr lParam) {
    const Impl& d = *m_impl;
    if (!d.running)
        return;
    const std::optional<HidNotice> notice = decodeHidNotice(wParam, lParam, d.vendorId, d.productId);
    if (!notice)
        return;
    // The system waits for the window's answer: handlers, which may wait for
    // the receiver themselves, run after it.
    const quint64 generation = d.generation;
    QMetaObject::invokeMethod(
        this, [this, generation, notice = *notice] { handle(generation, notice); }, Qt::QueuedConnection);
}

void NotifiedHidWatcher::handle(quint64 generation, const HidNotice& notice) {
    if (!m_impl->current(generation))
        return;
    if (notice.kind == HidNotice::Kind::Removal) {
        announceRemoval(keyOf(notice.path));
        return;
    }
    rescan(generation);
}

void NotifiedHidWatcher::announceRemoval(const QString& key) {
    Impl& d = *m_impl;
    if (d.scanning)
        d.goneWhileScanning.insert(key);
    const auto found = d.devices.find(key);
    if (found == d.devices.end())
        return;
    HidDevicePtr device = std::move(found->second);
    d.devices.erase(found);
    emit removal(device);
}

void NotifiedHidWatcher::rescan(quint64 generation) {
    Impl& d = *m_impl;
    if (!d.current(generation) || !d.io)
        return;
    // The list is taken while the event loop runs; a notice meanwhile has it
    // taken once more afterwards.
    if (d.scanning) {
        d.scanAgain = true;
        return;
    }
    QPointer<NotifiedHidWatcher> alive(this);
    do {
        m_impl->scanAgain = false;
        m_impl->scanning = true;
        m_impl->goneWhileScanning.clear();
        const std::shared_ptr<HidIoThread> io = m_impl->io;
        const std::vector<HidNode> nodes = listHidNodes(*io, m_impl->vendorId, m_impl->productId);
        if (!alive)
            return;
        m_impl->scanning = false;
        if (!m_impl->current(generation))
            return;
        const HidListChange change = compareHidNodes(m_impl->devices, nodes, keyOf);
        // What the list no longer holds went without a notice we heard.
        for (const QString& key : change.gone) {
            announceRemoval(key);
            if (!alive || !m_impl->current(generation))
                return;
        }
        // An interface that went while the list was taken may still be on it.
        const std::set<QString> goneMeanwhile = std::move(m_impl->goneWhileScanning);
        m_impl->goneWhileScanning.clear();
        for (const HidNode& node : change.come) {
            const QString key = keyOf(node.path);
            if (goneMeanwhile.count(key))
                continue;
            auto device = std::make_shared<HidApiDevice>(node.path, node.vendor);
            m_impl->devices.emplace(key, device);
            emit arrival(device);
            if (!alive || !m_impl->current(generation))
                return;
        }
    } while (m_impl->scanAgain);
}
