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

private:
    unsigned atom(const char* name) const;
    QByteArray property(unsigned window, unsigned property, unsigned type) const;

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
};

} // namespace tolvane::test
