#include "platform/x11/X11ManagedWindow.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace zorva {
namespace {

// ICCCM WM_STATE values.
constexpr std::uint32_t NORMAL_STATE = 1;
constexpr std::uint32_t ICONIC_STATE = 3;
// EWMH source indication: a pager or another tool acting on the user's
// direct request, which managers do not turn down as focus stealing.
constexpr std::uint32_t SOURCE_USER_ACTION = 2;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The first 32-bit item of a property, if it has one.
bool ReadCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                  xcb_atom_t type, std::uint32_t& value) {
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    const bool found = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
    if (found)
        std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    std::free(reply);
    return found;
}

class X11ManagedWindow : public ManagedWindow, private QAbstractNativeEventFilter {
public:
    X11ManagedWindow(xcb_connection_t* connection, xcb_window_t window)
        : connection_(connection),
          window_(window),
          wmState_(InternAtom(connection, "WM_STATE")),
          activeWindow_(InternAtom(connection, "_NET_ACTIVE_WINDOW")) {
        const auto cookie = xcb_get_geometry(connection_, window_);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, cookie, nullptr);
        root_ = geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
        std::free(geometry);
        notified_ = State();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11ManagedWindow() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Asked of the server each time: events reach the program late under
    // load, and the state they announced may be gone by then.
    ManagedState State() const override {
        std::uint32_t value = 0;
        if (!ReadCardinal(connection_, window_, wmState_, wmState_, value))
            return ManagedState::Withdrawn;
        if (value == NORMAL_STATE)
            return ManagedState::Normal;
        if (value != ICONIC_STATE)
            return ManagedState::Withdrawn;
        // Iconic counts once the manager has taken the window off the
        // screen too: a withdrawal before that crossed the manager's own
        // unmap, and the manager then showed the window again.
        const auto cookie = xcb_get_window_attributes(connection_, window_);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, cookie, nullptr);
        const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(attributes);
        return mapped ? ManagedState::Normal : ManagedState::Iconic;
    }

    std::uint32_t LastUserTime() const override { return lastUserTime_; }

    void RequestActivation(std::uint32_t userTime) override {
        if (root_ == XCB_WINDOW_NONE || activeWindow_ == XCB_ATOM_NONE)
            return;
        // Managers give a newly shown window the focus themselves; asking
        // again could undo a minimise the user has made since. A manager
        // that names the window active may still have failed to hand it
        // the keyboard (it tried before the window was on screen), and
        // turns a request for its active window down: then the window
        // takes the focus it was given.
        if (State() == ManagedState::Normal && IsActive()) {
            if (!HasInputFocus()) {
                xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window_,
                                    userTime ? userTime : xcb_timestamp_t{XCB_CURRENT_TIME});
                xcb_flush(connection_);
            }
            return;
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window_;
        event.type = activeWindow_;
        event.data.data32[0] = SOURCE_USER_ACTION;
        event.data.data32[1] = userTime;
        event.data.data32[2] = XCB_WINDOW_NONE;
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

private:
    bool IsActive() const {
        std::uint32_t active = XCB_WINDOW_NONE;
        return ReadCardinal(connection_, root_, activeWindow_, XCB_ATOM_WINDOW, active) &&
               active == window_;
    }

    bool HasInputFocus() const {
        const auto cookie = xcb_get_input_focus(connection_);
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, cookie, nullptr);
        const bool focused = reply && reply->focus == window_;
        std::free(reply);
        return focused;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
            case XCB_KEY_PRESS:
                lastUserTime_ = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
                break;
            case XCB_BUTTON_PRESS:
                lastUserTime_ = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
                break;
            case XCB_MAP_NOTIFY:
                if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_)
                    ScheduleCheck();
                break;
            case XCB_UNMAP_NOTIFY:
                if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_)
                    ScheduleCheck();
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (change->window == window_ && change->atom == wmState_)
                    ScheduleCheck();
                break;
            }
            default:
                break;
        }
        return false;  // Qt handles every event as well
    }

    // After Qt's event dispatch, since the receiver may show or hide
    // windows; one check covers a burst of events.
    void ScheduleCheck() {
        if (checkScheduled_)
            return;
        checkScheduled_ = true;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                checkScheduled_ = false;
                const ManagedState now = State();
                if (now == notified_)
                    return;
                notified_ = now;
                NotifyStateChanged(now);
            },
            Qt::QueuedConnection);
    }

    xcb_connection_t* const connection_;
    const xcb_window_t window_;
    const xcb_atom_t wmState_;
    const xcb_atom_t activeWindow_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    ManagedState notified_ = ManagedState::Withdrawn;
    bool checkScheduled_ = false;
    std::uint32_t lastUserTime_ = 0;
    QObject context_;  // queued checks die with this object
};

}  // namespace

std::unique_ptr<ManagedWindow> WatchManagedWindow(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11ManagedWindow>(x11->connection(),
                                              static_cast<xcb_window_t>(window.winId()));
}

}  // namespace zorva
