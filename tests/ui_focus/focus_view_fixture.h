#pragma once

#include "focus_fixture.h"
#include "ui/focus/focus_view.h"

#include <QWidget>

class QLineEdit;

namespace tolvane {
class ModalHost;
class PaletteContext;
} // namespace tolvane

namespace tolvane::test {

// The focus screen in a window of its own with a palette and a modal layer, over the fixture's store.
class FocusViewTest : public FocusFixture {
protected:
    FocusView& makeView(AppState state = AppState(), bool withPassword = true);
    // The child of the screen (or of the modal layer) with that object name; fails the test when absent.
    template <class T = QWidget>
    T* find(const QString& name, QWidget* within = nullptr) const
    {
        T* found = (within ? within : static_cast<QWidget*>(root.get()))->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Shown on screen: itself and every ancestor up to the window are visible.
    static bool shown(const QWidget* widget);
    void click(QWidget* widget);
    // Waits (bounded) until the store has answered the last unlock submission.
    void waitForAnswer();
    // Types like a keyboard, one character at a time (Chinese included), into the focused input.
    static void type(QLineEdit* edit, const QString& text);
    // Selects everything and deletes it, then types the text.
    static void retype(QLineEdit* edit, const QString& text);
    QImage grab(const QString& name);
    void setTheme(AppTheme theme);

    std::unique_ptr<QWidget> root;
    PaletteContext* palette = nullptr;
    ModalHost* modals = nullptr;
    FocusView* view = nullptr;
};

} // namespace tolvane::test
