/*
 * Builds the blocklist screen on a test store and gives tests the means to find, click and type
 * into its widgets. open() comes first: it makes the store and the window that the other helpers
 * work on. The helpers that press, start a session or lock let the window settle before they
 * return, so a test can check the result at once; type() does not.
 */
#pragma once

#include "support/screen_fixture.h"
#include "ui/blocklist/blocklist_view.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/palette_context.h"
#include "ui_support/widget_probe.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace tolvane::test {

// The blocklist screen in a window as the shell lays it out: a palette context, the screen with the
// window's gutters, and the modal host over everything.
class BlocklistWindowTest : public ScreenTest {
protected:
    BlocklistView& open(AppState state = AppState(), AppTheme theme = AppTheme::Dark)
    {
        // The store has to exist before the view, which is given a reference to it.
        makeStore(std::move(state));
        root = std::make_unique<QWidget>();
        root->resize(1000, 720);
        context = new PaletteContext(root.get(), Palette::of(theme));
        root->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(Metrics::mainGutter, Metrics::mainTop, Metrics::mainGutter, Metrics::mainBottom);
        view = new BlocklistView(*store, root.get());
        layout->addWidget(view);
        layout->addStretch(1);
        // Made after the view and kept out of the layout: Qt stacks a later child above its
        // siblings, so drawers and dialogs lie over the screen.
        host = new ModalHost(root.get());
        root->show();
        settle(root.get());
        return *view;
    }

    template <class T = QWidget>
    T* find(const QString& name, QWidget* in = nullptr) const
    {
        QWidget* where = in ? in : root.get();
        return where->findChild<T*>(name);
    }

    // What the modal host shows (null when nothing).
    template <class T = QWidget>
    T* modal() const
    {
        settle(root.get());
        return qobject_cast<T*>(host->currentContent());
    }

    // Types into a line edit as the keyboard would (text that has no key is inserted as an input method
    // would commit it).
    static void type(QLineEdit* edit, const QString& text)
    {
        // A single character outside 0x20 to 0x7e sends the whole text through insert(): "信 wech"
        // goes in at once, "wec" key by key.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }

    void press(const QString& name, QWidget* in = nullptr)
    {
        QWidget* widget = find(name, in);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        click(widget);
        settle(root.get());
    }

    // Tests rely on these values: w1 has 12 hits and three exceptions, w2 is the one rule that is
    // switched off, and "wec" matches only an application.
    static AppState withRules()
    {
        AppState state;
        state.blocklist.websites = {
            {QStringLiteral("w1"),
             QStringLiteral("weibo.com"),
             RuleType::Domain,
             {},
             true,
             12,
             {QStringLiteral("a.weibo.com"), QStringLiteral("b.weibo.com"), QStringLiteral("c.weibo.com")}},
            {QStringLiteral("w2"), QStringLiteral("*.douyin.com"), RuleType::Wildcard, {}, false, 0, {}},
            {QStringLiteral("w3"), QStringLiteral("短视频"), RuleType::Keyword, {}, true, 3, {}},
        };
        state.blocklist.apps = {
            {QStringLiteral("a1"), QStringLiteral("微信"), QStringLiteral("wechat"), QStringLiteral("工作"), true, 9},
            {QStringLiteral("a2"), QStringLiteral("Steam"), QStringLiteral("steam"), {}, true, 0},
        };
        return state;
    }

    void startSession()
    {
        store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
        settle(root.get());
    }

    // Locking takes a password as well as the setting that applies it to the blocklist.
    void lockWithPassword(const QString& password = QStringLiteral("right"))
    {
        setPassword(password);
        store->setSettings([](Settings& s) { s.lockBlacklist = true; });
        settle(root.get());
    }

    // Owns the window. The pointers below belong to its widget tree and end with it, so they must
    // be read again after another open().
    std::unique_ptr<QWidget> root;
    PaletteContext* context = nullptr;
    BlocklistView* view = nullptr;
    ModalHost* host = nullptr;
};

} // namespace tolvane::test
