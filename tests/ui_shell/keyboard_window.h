#pragma once

#include "support/screen_fixture.h"
#include "ui/shell/main_window.h"
#include "ui_support/widget_probe.h"

#include <memory>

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
