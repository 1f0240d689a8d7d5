#pragma once

#include "support/screen_fixture.h"
#include "ui/shell/main_window.h"
#include "ui_support/widget_probe.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace tolvane::test {

// The real window over a real store in a temporary home, shown and active, driven by key presses.
class KeyboardWindowTest : public ScreenTest {
public:
    void openWindow(AppState state)
    {
        window.reset();
        makeStore(std::move(state));
        RootView::Options options;
        options.timers = &timers;
        window = std::make_unique<MainWindow>(*store, options);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle(window.get());
    }

    // A key pressed on the focused control (on the window when nothing is focused).
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, modifiers);
        settle(window.get());
    }

    // Presses Tab, at most 80 times, until the control named `name` has the focus, then `press` on it.
    bool tabTo(const QString& name, std::optional<Qt::Key> press = std::nullopt)
    {
        for (int i = 0; i < 80 && nameOf(QApplication::focusWidget()) != name; ++i)
            key(Qt::Key_Tab);
        if (nameOf(QApplication::focusWidget()) != name)
            return false;
        if (press)
            key(*press);
        return true;
    }

    // What a screen reader names the widget.
    static QString nameOf(QWidget* widget)
    {
        if (!widget)
            return QStringLiteral("(nothing)");
        const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        return name.isEmpty() ? QStringLiteral("(unnamed %1)").arg(widget->objectName()) : name;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace tolvane::test
