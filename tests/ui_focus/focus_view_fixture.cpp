/*
 * Shows a FocusView in a window of its own and gives tests the means to click, type, wait and grab
 * images. makeView has to come first, since it sets the window, view and palette that the other
 * helpers work on. Helpers that change or read the whole window settle it, while typing does not.
 */
#include "focus_view_fixture.h"

#include "ui/kit/modal_host.h"
#include "ui/kit/palette_context.h"
#include "ui_support/widget_probe.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace tolvane::test {

FocusView& FocusViewTest::makeView(AppState state, bool withPassword)
{
    makeStore(std::move(state), withPassword);
    root = std::make_unique<QWidget>();
    root->setObjectName(QStringLiteral("window"));
    root->resize(900, 1100);
    palette = new PaletteContext(root.get(), Palette::light());
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(36, 24, 36, 32);
    // The palette, modal host and view are children of root, so these raw pointers are valid only
    // while it lives.
    view = new FocusView(*store, *(modals = new ModalHost(root.get())), root.get(), seams());
    layout->addWidget(view);
    root->show();
    settle(root.get());
    return *view;
}

bool FocusViewTest::shown(const QWidget* widget)
{
    // isVisibleTo ignores whether the window itself is shown, hence the second check.
    return widget && widget->isVisibleTo(widget->window()) && widget->window()->isVisible();
}

void FocusViewTest::click(QWidget* widget)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(widget);
    ASSERT_TRUE(shown(widget)) << widget->objectName().toStdString();
    settle(root.get());
    test::click(widget);
    settle(root.get());
}

void FocusViewTest::waitForAnswer()
{
    store->waitForPasswordWork();
    // The answer is posted to the main thread twice over (the worker's result, then the reply).
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    settle(root.get());
}

void FocusViewTest::type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    for (QChar c : text) {
        // The event carries the character as text, so Chinese needs no matching key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

void FocusViewTest::retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(edit, text);
}

QImage FocusViewTest::grab(const QString& name)
{
    const QImage image = grabSettled(root.get());
    keepGrab(image, name);
    return image;
}

void FocusViewTest::setTheme(AppTheme theme)
{
    palette->setTheme(theme);
    settle(root.get());
}

} // namespace tolvane::test
