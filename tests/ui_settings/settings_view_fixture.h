/*
 * Hosts the real settings screen in a small themed window so that tests can drive it as a user
 * would. A test passes a store to open(), which connects it to the fixture's password manager and
 * extension installer, builds the window and view, and waits until they are active and settled.
 * After that, find() looks up widgets by name and typeText() sends them input. The fakes are
 * shared between the fixture and the view, so a test can set them up or inspect them from outside.
 */
#pragma once

#include "extension/extension_installer.h"
#include "fakes.h"
#include "protection/credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "store/store_fixture.h"
#include "support/test_files.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/palette_context.h"
#include "ui/settings/settings_view.h"
#include "ui_support/widget_probe.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace tolvane::test {

// Types any text, one key event per character, as an input method would deliver it.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0, so the character travels in the event's text alone, which also suits
        // Chinese input.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The window around the screen: a page in `bg` with the palette of the store's theme and a modal host.
class SettingsWindow : public QWidget {
public:
    explicit SettingsWindow(StateStore& store)
        : m_context(new PaletteContext(this, Palette::of(store.state().theme)))
    {
        // Given a parent widget, the layout installs itself there, so layout() is not null on the
        // next line or in open().
        new QVBoxLayout(this);
        layout()->setContentsMargins(36, 24, 36, 32);
        m_host = new ModalHost(this);
        // With the window as context object, the connection ends when the window is destroyed,
        // even if the store lives on.
        QObject::connect(&store, &StateStore::stateChanged, this,
                         [this](const AppState& state) { m_context->setTheme(state.theme); });
    }
    ModalHost* host() const { return m_host; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PaletteContext::of(this).bg);
    }

private:
    PaletteContext* m_context;
    ModalHost* m_host;
};

// A settings screen over a real store in a temporary home, with fakes at the seams and the real manifest
// installer writing into the home.
class SettingsViewTest : public StoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writeBytes(hostPath, "#!/bin/sh\n"));
        // The stub script is given the owner's execute permission because its path is passed to
        // the installer as the native host.
        QFile::setPermissions(hostPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    SettingsSeams seams()
    {
        SettingsSeams s;
        s.files = files;
        s.loginItem = loginItem;
        s.helper = helper;
        s.fileManager = fileManager;
        s.extensionFolder = [this](BrowserKind kind) {
            return ExtensionInstaller::Companion::directory(kind, home.file("resources"));
        };
        // A fixed time keeps results that depend on the clock the same on every run.
        s.now = [] { return QDateTime(QDate(2026, 5, 4), QTime(7, 8)); };
        return s;
    }

    // Builds the window and the screen and shows them.
    SettingsView& open(StateStore& store, std::optional<SettingsSeams> custom = std::nullopt, QSize size = {900, 1400})
    {
        // Both are connected before the view is constructed, so it finds them in place.
        store.setPasswordManager(&passwords);
        store.setExtensionInstaller(&installer);
        window = std::make_unique<SettingsWindow>(store);
        view = new SettingsView(store, custom ? std::move(*custom) : seams(), window.get());
        window->layout()->addWidget(view);
        window->resize(size);
        window->show();
        window->activateWindow();
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // reference does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle(window.get());
        return *view;
    }

    void setPassword(const QString& text)
    {
        const QString salt = PasswordHash::generateSalt();
        passwords.adopt(salt, *PasswordHash::hash(text, salt));
    }

    template <class T = QWidget>
    T* find(const QString& name) const
    {
        // Searches the window, so open() must have run. A missing widget records a failure but
        // still returns null, and the test goes on.
        T* widget = window->findChild<T*>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }

    // Members are initialised in this order and destroyed in reverse: hostPath must precede the
    // installer that reads it, and the window goes before the fakes, passwords and installer
    // declared above it.
    QString hostPath = home.file("tolvane-native-host");
    ExtensionInstaller installer = ExtensionInstaller::companion(hostPath, home.path());
    PasswordManager passwords{300};
    std::shared_ptr<FakeFileChooser> files = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeHelperControl> helper = std::make_shared<FakeHelperControl>();
    std::shared_ptr<FakeFileManager> fileManager = std::make_shared<FakeFileManager>();
    std::unique_ptr<SettingsWindow> window;
    // Owned by the window; null until open(), and replaced by each further call.
    SettingsView* view = nullptr;
};

} // namespace tolvane::test
