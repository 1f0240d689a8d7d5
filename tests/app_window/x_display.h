#pragma once

#include <optional>

#include <QString>

struct xcb_connection_t;

namespace tolvane::test {

// A client of the test's X server, for what the accessibility tree cannot do: asking a window to close
// as a window manager would, and reading whether it is mapped.
class XDisplay {
public:
    explicit XDisplay(const QString& display);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool connected() const;
    // The top-level window of the process with this id that carries the title, if any.
    std::optional<unsigned> window(qint64 pid, const QString& title) const;
    bool isMapped(unsigned window) const;
    // Sends WM_DELETE_WINDOW, the close request of the window's frame.
    void requestClose(unsigned window) const;
    // Gives the window the keyboard, as a window manager does when it is clicked.
    void focus(unsigned window) const;
    // Resizes the window, as a window manager does when its frame is dragged (there is none under Xvfb).
    void resize(unsigned window, unsigned width, unsigned height) const;
    // Presses and releases the key of `keysym` (with Shift held when asked) through the XTEST extension,
    // as a real keyboard does; false when the keyboard map has no such key.
    bool key(unsigned keysym, bool shift = false) const;
    // Presses and releases the key of `keysym` with Control held, as a shortcut is typed.
    bool controlKey(unsigned keysym) const;
    // Types text of characters that have keys of their own (ASCII letters in lower case, digits, '.').
    bool type(const QString& text) const;

    static constexpr unsigned keyBackspace = 0xff08;
    static constexpr unsigned keyTab = 0xff09;
    static constexpr unsigned keyReturn = 0xff0d;
    static constexpr unsigned keyEscape = 0xff1b;
    static constexpr unsigned keySpace = 0x20;
    static constexpr unsigned keyLeft = 0xff51;
    static constexpr unsigned keyUp = 0xff52;
    static constexpr unsigned keyRight = 0xff53;
    static constexpr unsigned keyDown = 0xff54;
    static constexpr unsigned keyHome = 0xff50;
    static constexpr unsigned keyPageUp = 0xff55;
    static constexpr unsigned keyPageDown = 0xff56;
    static constexpr unsigned keyEnd = 0xff57;
    static constexpr unsigned keyComma = 0x2c;

private:
    unsigned atom(const char* name) const;
    unsigned keycode(unsigned keysym) const;
    QByteArray property(unsigned window, unsigned property, unsigned type) const;

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
};

} // namespace tolvane::test
