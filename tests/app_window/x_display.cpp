/*
 * Talks to an X server over xcb to find a process's window, inspect it and drive it with
 * window-manager requests and fake keyboard input. Queries wait for the server's reply and turn a
 * missing one into an empty, zero or false result. Requests that change something expect no reply
 * and are flushed, since xcb would otherwise keep them in its buffer. Key events go to whichever
 * window has the keyboard, so focus() comes before typing.
 */
#include "x_display.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace tolvane::test {

XDisplay::XDisplay(const QString& display)
{
    int screenNumber = 0;
    // xcb_connect returns a connection object even on failure, so the error is asked for
    // separately and the destructor disconnects in both cases. An early return leaves m_root at 0,
    // which connected() reads as failure.
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The display name may select a screen other than the first; the iterator is moved on to that
    // one before its root is taken.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
}

XDisplay::~XDisplay()
{
    xcb_disconnect(m_connection);
}

bool XDisplay::connected() const
{
    return m_root != 0 && !xcb_connection_has_error(m_connection);
}

unsigned XDisplay::atom(const char* name) const
{
    // The 0 means the atom is created if it does not exist yet. A failed request gives 0, the
    // value X uses for no atom.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const unsigned found = reply ? reply->atom : 0;
    std::free(reply);
    return found;
}

QByteArray XDisplay::property(unsigned window, unsigned property, unsigned type) const
{
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes. A property that is absent
    // or of another type yields an empty array.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr);
    QByteArray value;
    if (reply)
        value =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

std::optional<unsigned> XDisplay::window(qint64 pid, const QString& title) const
{
    if (!connected())
        return std::nullopt;
    const unsigned pidAtom = atom("_NET_WM_PID");
    const unsigned nameAtom = atom("_NET_WM_NAME");
    const unsigned utf8 = atom("UTF8_STRING");
    // Looks at direct children of the root, where top-level windows sit as long as no window
    // manager wraps them in frames.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return std::nullopt;
    std::optional<unsigned> found;
    const xcb_window_t* windows = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const QByteArray owner = property(windows[i], pidAtom, XCB_ATOM_CARDINAL);
        // A 32-bit property arrives as four bytes in the client's byte order. The size test skips
        // windows without a process id and keeps the read within the array.
        if (owner.size() != 4 || qint64(*reinterpret_cast<const quint32*>(owner.constData())) != pid)
            continue;
        if (QString::fromUtf8(property(windows[i], nameAtom, utf8)) == title)
            found = windows[i];
    }
    std::free(tree);
    return found;
}

bool XDisplay::isMapped(unsigned window) const
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    // Viewable also requires the window's ancestors to be mapped. A window that is already gone
    // gives no reply and counts as not mapped.
    const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return mapped;
}

void XDisplay::requestClose(unsigned window) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

void XDisplay::focus(unsigned window) const
{
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void XDisplay::resize(unsigned window, unsigned width, unsigned height) const
{
    const uint32_t size[] = {width, height};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(m_connection);
}

unsigned XDisplay::keycode(unsigned keysym) const
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply)
        return 0;
    // The reply is a flat table with one row of perCode symbols per keycode. With a lowest keycode
    // of 8 and 7 symbols per row, row 30 starts at index 210 and stands for keycode 38. X keycodes
    // start at 8, so 0 is free to mean not found.
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    unsigned found = 0;
    for (int code = 0; code < count && !found; ++code) {
        // Only the unshifted symbol: a shifted one is reached by holding Shift.
        if (perCode > 0 && syms[code * perCode] == keysym)
            found = unsigned(setup->min_keycode + code);
    }
    std::free(reply);
    return found;
}

bool XDisplay::key(unsigned keysym, bool shift) const
{
    const unsigned code = keycode(keysym);
    const unsigned shiftCode = keycode(0xffe1); // Shift_L
    // Both codes are checked before anything is sent, so a refusal leaves no key held down.
    if (!code || (shift && !shiftCode))
        return false;
    const auto fake = [this](uint8_t type, unsigned which) {
        xcb_test_fake_input(m_connection, type, uint8_t(which), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    if (shift)
        fake(XCB_KEY_PRESS, shiftCode);
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    if (shift)
        fake(XCB_KEY_RELEASE, shiftCode);
    xcb_flush(m_connection);
    return true;
}

bool XDisplay::controlKey(unsigned keysym) const
{
    const unsigned code = keycode(keysym);
    const unsigned controlCode = keycode(0xffe3); // Control_L
    if (!code || !controlCode)
        return false;
    // The order nests the key inside Control; releasing Control earlier would turn the shortcut
    // into a plain key press.
    for (const auto& [type, which] : {std::pair{XCB_KEY_PRESS, controlCode}, std::pair{XCB_KEY_PRESS, code},
                                      std::pair{XCB_KEY_RELEASE, code}, std::pair{XCB_KEY_RELEASE, controlCode}})
        xcb_test_fake_input(m_connection, uint8_t(type), uint8_t(which), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
    return true;
}

bool XDisplay::type(const QString& text) const
{
    // For printable Latin-1 characters the code equals the keysym, so 'a' is 0x61 in both. The
    // first character without an unshifted key ends the loop, with those before it already typed.
    for (const QChar c : text) {
        if (!key(c.unicode()))
            return false;
    }
    return true;
}

} // namespace tolvane::test
