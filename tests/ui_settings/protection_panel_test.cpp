/*
 * Drives the protection part of the settings screen through its widgets and checks the result in
 * the state store as well as in the texts shown and announced. Tests build a store, open the
 * window on it, find widgets by object name, then click or type as a user would. Typing a password
 * does not store it at once: a debounce must run out and the store's background work must end, so
 * tests finish that work before they judge what is held. A keychain whose write blocks on a shared
 * prompt lets one test look at the panel while a save is still under way.
 */
#include "platform/keychain_store.h"
#include "protection/keychain_credential_store.h"
#include "settings_view_fixture.h"
#include "ui/kit/chip.h"
#include "ui/kit/field_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/number_field.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <condition_variable>
#include <mutex>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

// A secret store that holds no key and asks the user before it makes one, as a keyring prompt does: the write
// waits until the test answers, and Cancel refuses it.
class PromptingKeychain final : public KeychainStore {
public:
    // Shared between the test and the thread that runs write(). Both flags are read and changed
    // only with lock held, and changed signals a change of either one.
    struct Prompt {
        std::mutex lock;
        std::condition_variable changed;
        // True only while a write is waiting, so the test can tell that the prompt has really been
        // reached.
        bool open = false;
        // Stays true once set, so a later write on the same prompt would not wait again.
        bool answered = false;
    };

    explicit PromptingKeychain(std::shared_ptr<Prompt> prompt)
        : m_prompt(std::move(prompt))
    {
    }

    // With no key found, keeping a password has to go through write(), which is where the prompt
    // is played.
    KeychainReply read(const QString&, const QString&) override { return KeychainReply::notFound(); }
    KeychainReply write(const QString&, const QString&, const QByteArray&) override
    {
        // A unique_lock is needed because the wait below gives the mutex up while it sleeps. Were
        // it held throughout, the test could never set answered.
        std::unique_lock guard(m_prompt->lock);
        m_prompt->open = true;
        m_prompt->changed.notify_all();
        // The predicate is checked before sleeping and after each wake-up, so neither an early
        // answer nor a spurious wake-up does harm. Without an answer this call never returns.
        m_prompt->changed.wait(guard, [this] { return m_prompt->answered; });
        m_prompt->open = false;
        return KeychainReply::failed(1, QStringLiteral("the user cancelled the prompt"));
    }
    KeychainReply remove(const QString&, const QString&) override { return KeychainReply::success(); }

private:
    // The keychain itself is moved deep into the password manager, so the test keeps its own
    // reference to the prompt to watch and answer it.
    std::shared_ptr<Prompt> m_prompt;
};

class ProtectionPanelTest : public test::SettingsViewTest {
protected:
    // Also used on disabled widgets, where the click must change nothing.
    void press(const QString& name) { test::click(find(name)); }
    QString hint(const QString& box) const { return find<FieldBox>(box)->hintLabel()->sourceText(); }
    // isVisible() needs every ancestor to be shown too, so this is meaningful only once the window
    // is open.
    bool shown(const QString& name) const { return find(name)->isVisible(); }
    // Replaces the whole text through key events, so the field reports edits as it does for a
    // user. With "geheim" the first key overwrites the selection and the others follow.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // keyClicks() with an empty string sends no key and would leave the old text standing, so
        // clearing is done by deleting the selection.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    QLineEdit* field(const QString& name) const { return find<InputChrome>(name)->lineEdit(); }
    // Lets the password debounce run out and the hashing finish.
    void finishPasswordWork(StateStore& store)
    {
        // The order matters: the advance starts the work, the wait blocks until it is done, and
        // processEvents() delivers results queued for this thread. Waiting first would find
        // nothing begun.
        timers.advance(std::chrono::milliseconds(600));
        store.waitForPasswordWork();
        QCoreApplication::processEvents();
    }

    // A running strict session at its very start, with all 600 of its 600 seconds left. The
    // setting and the session's own forced flag are both set.
    static AppState forcedSession()
    {
        AppState state;
        state.settings.forcedFocus = true;
        // With every mechanism chosen, the waiting time and word count fields are on the page too,
        // so a test can check that they are locked.
        state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Password, UnlockMechanism::Text,
                                                  UnlockMechanism::Delay};
        state.focusSession.state = FocusState::Running;
        state.focusSession.forced = true;
        state.focusSession.protection = ProtectionLevel::Strict;
        state.focusSession.totalSec = 600;
        state.focusSession.remainingSec = 600;
        return state;
    }
};

TEST_F(ProtectionPanelTest, StrictModeNeedsAPassword)
{
    auto store = makeStore();
    open(*store);
    press(QStringLiteral("strictSwitch"));
    EXPECT_FALSE(store->state().settings.forcedFocus);
    EXPECT_TRUE(shown(QStringLiteral("passError")));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("passError"))->sourceText(),
              QStringLiteral("请先在上方输入解锁密码，再开启严格模式。"));
    // The click alone must not leave the switch on: it has to show what the store holds, which is
    // still off.
    EXPECT_FALSE(find<ToggleSwitch>(QStringLiteral("strictSwitch"))->isOn());

    // Any edit of the password clears the line at once; once the store holds the password strict mode goes on.
    type(field(QStringLiteral("passwordField")), QStringLiteral("geheim"));
    EXPECT_FALSE(shown(QStringLiteral("passError")));
    // Typing alone stores nothing, since the debounce has not run out yet.
    EXPECT_FALSE(store->hasPassword());
    finishPasswordWork(*store);
    EXPECT_TRUE(store->hasPassword());
    // With a password held, this box explains its off state instead of asking for a password
    // first.
    EXPECT_EQ(hint(QStringLiteral("blacklistLockBox")),
              QStringLiteral("关闭时黑名单随时可改，仅专注进行中会临时锁定。"));
    press(QStringLiteral("strictSwitch"));
    EXPECT_TRUE(store->state().settings.forcedFocus);
    EXPECT_FALSE(shown(QStringLiteral("passError")));

    // Off needs no password and is never refused outside a forced session.
    press(QStringLiteral("strictSwitch"));
    EXPECT_FALSE(store->state().settings.forcedFocus);
}

// A pasted password longer than the field takes is refused whole, with the reason heard, never kept as the hash
// of its first part.
TEST_F(ProtectionPanelTest, APasswordLongerThanTheFieldTakesIsRefusedNotCut)
{
    auto store = makeStore();
    open(*store);
    test::Announcements announcements;
    QLineEdit* edit = field(QStringLiteral("passwordField"));
    edit->setFocus();
    // A paste brings the whole text in as one insertion, which single key clicks would not. 100002
    // characters are far over the limit of 32767 named in the announcement.
    QGuiApplication::clipboard()->setText(QString(100002, u'p'));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // A line edit that merely cut the text would hold its first part here, so only an empty field
    // proves the refusal.
    EXPECT_EQ(edit->text(), QString());
    // Run even though the field is empty, so a save started by the paste would have finished
    // before the check.
    finishPasswordWork(*store);
    EXPECT_FALSE(store->hasPassword());
    // The announcement may come later through the event loop, so events are processed until it is
    // heard or the wait times out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return announcements.heard().contains(QStringLiteral("内容过长：这里最多 32767 个字符，未输入")); }));
}

// While the keyring asks whether to keep the key, the password typed is not saved yet: strict mode waits for
// it instead of claiming the field empty. Cancelled, the password goes into the private file unsealed, which
// is said, and heard, once strict mode has turned on: a screen reader tells the switch's new state, then the line.
TEST_F(ProtectionPanelTest, StrictModeWaitsForAPasswordTheKeyringIsAskedAboutAndSaysWhereItIsKept)
{
    // The same file that the notice at the end names, where the home directory is written as ~.
    const QString file = home.file("home/.local/share/Tolvane/credentials.json");
    auto prompt = std::make_shared<PromptingKeychain::Prompt>();
    // Each layer owns the next, down to the prompting keychain. The manager is declared before the
    // store that gets its address, so it is destroyed after that store.
    PasswordManager prompted(300, std::make_unique<CredentialStore>(
                                      file, std::make_unique<KeychainCredentialStore>(
                                                QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("ada"),
                                                std::make_unique<PromptingKeychain>(prompt))));
    auto store = makeStore();
    open(*store);
    // Swapped in before anything is typed, so the password goes to this manager and not to the
    // fixture's own.
    store->setPasswordManager(&prompted);
    test::Announcements heard;

    type(field(QStringLiteral("passwordField")), QStringLiteral("geheim"));
    // Only the timer is moved here. finishPasswordWork() would also wait for the write, which
    // cannot end until this test answers the prompt.
    timers.advance(std::chrono::milliseconds(600));
    {
        std::unique_lock guard(prompt->lock);
        // Makes sure the press below falls in the middle of the save. The test thread sleeps here
        // without handling events, so the write has to run on another thread. The predicate covers
        // a prompt opened before the wait began.
        ASSERT_TRUE(prompt->changed.wait_for(guard, std::chrono::seconds(10), [&] { return prompt->open; }));
    }
    press(QStringLiteral("strictSwitch"));
    EXPECT_FALSE(store->state().settings.forcedFocus);
    ASSERT_TRUE(shown(QStringLiteral("passError")));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("passError"))->sourceText(),
              QStringLiteral("正在保存解锁密码，保存后即开启严格模式。"));

    // Keeps the line shown at the first state change that has strict mode on. Later changes do not
    // overwrite it, so it can be compared with the notice that follows.
    std::optional<QString> lineAsItTurnedOn;
    QObject::connect(store.get(), &StateStore::stateChanged, window.get(), [&](const AppState& state) {
        if (state.settings.forcedFocus && !lineAsItTurnedOn)
            lineAsItTurnedOn = find<TextLabel>(QStringLiteral("passError"))->sourceText();
    });
    {
        const std::lock_guard guard(prompt->lock);
        // Set under the lock, so the waiting thread cannot miss it between testing its predicate
        // and going to sleep.
        prompt->answered = true;
    }
    prompt->changed.notify_all();
    store->waitForPasswordWork();
    // The switch is not pressed again: the press made during the save is carried out once the
    // password is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->state().settings.forcedFocus; }));
    // The saving line still stood when strict mode came on, so the notice about the file replaced
    // it only afterwards.
    EXPECT_EQ(lineAsItTurnedOn, std::optional<QString>(QStringLiteral("正在保存解锁密码，保存后即开启严格模式。")));
    // A refused keyring does not cost the user the password; it is held all the same.
    EXPECT_TRUE(store->hasPassword());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The entry must be there and be false. A missing one would read as undefined, which does not
    // equal false.
    EXPECT_EQ(QJsonDocument::fromJson(saved.readAll()).object().value(QStringLiteral("encrypted")), QJsonValue(false));
    const QString notice = find<TextLabel>(QStringLiteral("passError"))->sourceText();
    EXPECT_EQ(notice, QStringLiteral("系统钥匙环未能加密解锁密码：它的校验值未加密，保存在只有你能读取的文件 "
                                     "~/.local/share/Tolvane/credentials.json 中。"));
    EXPECT_TRUE(shown(QStringLiteral("passError")));
    // The whole list is compared, so a repeated line or a wrong order fails as well.
    EXPECT_EQ(heard.heard(), (QStringList{"正在保存解锁密码，保存后即开启严格模式。", notice}));
    EXPECT_NE(notice, QStringLiteral("请先在上方输入解锁密码，再开启严格模式。"));
}

// Whatever stands in the field, the refusal says what is missing, and each press is heard once.
TEST_F(ProtectionPanelTest, StrictModeRefusedSaysWhatTheFieldLacksAndIsHeardEachTime)
{
    auto store = makeStore();
    open(*store);
    test::Announcements heard;
    press(QStringLiteral("strictSwitch"));
    // The second press leaves the text on screen unchanged, yet it has to be announced again.
    press(QStringLiteral("strictSwitch"));
    // Two characters are under the minimum of four: the field is not empty, but no password gets
    // stored, so the third refusal must give a different reason.
    type(field(QStringLiteral("passwordField")), QStringLiteral("ab"));
    finishPasswordWork(*store);
    press(QStringLiteral("strictSwitch"));
    EXPECT_FALSE(store->state().settings.forcedFocus);
    EXPECT_EQ(heard.heard(),
              (QStringList{"请先在上方输入解锁密码，再开启严格模式。", "请先在上方输入解锁密码，再开启严格模式。",
                           "解锁密码至少 4 个字符，补足后再开启严格模式。"}));
}

TEST_F(ProtectionPanelTest, PasswordDraftNotices)
{
    // Set before the store is made, so the panel opens with a password already held.
    setPassword(QStringLiteral("secret"));
    AppState state;
    state.settings.forcedFocus = true;
    auto store = makeStore(state);
    open(*store);
    // A held password is not put back into the field, so an empty field does not mean that there
    // is none.
    EXPECT_TRUE(field(QStringLiteral("passwordField"))->text().isEmpty());
    EXPECT_EQ(field(QStringLiteral("passwordField"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(hint(QStringLiteral("passwordBox")), QStringLiteral("密码由你自定义，开启严格模式后用于解锁。"));

    type(field(QStringLiteral("passwordField")), QStringLiteral("ab"));
    // The hint follows the draft at once, before the debounce has run out.
    EXPECT_EQ(hint(QStringLiteral("passwordBox")), QStringLiteral("至少 4 个字符"));
    finishPasswordWork(*store);
    // A draft that is too short does not remove the password held before.
    EXPECT_TRUE(store->hasPassword());

    // Clearing the password while strict mode asks for it is refused, and said so.
    type(field(QStringLiteral("passwordField")), QString());
    EXPECT_EQ(hint(QStringLiteral("passwordBox")),
              QStringLiteral("严格模式开启时不能清除解锁密码，请先关闭严格模式。"));
    finishPasswordWork(*store);
    EXPECT_TRUE(store->hasPassword());
    // No value means no objection: the old password is still accepted after the refused clearing.
    EXPECT_EQ(passwords.checkPassword(QStringLiteral("secret")), std::nullopt);

    press(QStringLiteral("strictSwitch"));
    // The refusal goes away with its cause, although the field was not touched again.
    EXPECT_EQ(hint(QStringLiteral("passwordBox")), QStringLiteral("密码由你自定义，开启严格模式后用于解锁。"));
    // The field is already empty here, so a Backspace alone would edit nothing. Typing a character
    // first makes the clearing a real edit.
    type(field(QStringLiteral("passwordField")), QStringLiteral("x"));
    type(field(QStringLiteral("passwordField")), QString());
    finishPasswordWork(*store);
    EXPECT_FALSE(store->hasPassword());
}

TEST_F(ProtectionPanelTest, ForcedSessionLocksTheWholePanel)
{
    setPassword(QStringLiteral("secret"));
    auto store = makeStore(forcedSession());
    open(*store);
    EXPECT_TRUE(shown(QStringLiteral("strictLockNotice")));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("strictLockNotice"))->sourceText(),
              QStringLiteral("专注进行中 · 严格模式已锁定，无法修改任何选项。"));
    EXPECT_EQ(hint(QStringLiteral("passwordBox")), QStringLiteral("专注进行中 · 密码已锁定，不可修改。"));
    EXPECT_EQ(hint(QStringLiteral("blacklistLockBox")), QStringLiteral("专注进行中 · 黑名单密码锁已锁定，不可修改。"));
    EXPECT_EQ(hint(QStringLiteral("unlockBox")), QStringLiteral("专注进行中 · 解锁方式已锁定，不可修改。"));
    EXPECT_EQ(hint(QStringLiteral("tamperBox")), QStringLiteral("专注进行中 · 反制保护已锁定，不可修改。"));
    // Unlike the boxes above, the penalty box keeps its usual hint; its lock shows only in the
    // disabled controls.
    EXPECT_EQ(hint(QStringLiteral("penaltyBox")), QStringLiteral("提前终止需支付罚金，最低 ¥1，仅支持整数。"));
    // isHidden() asks about the row itself, so this holds wherever the row stands on the page.
    EXPECT_FALSE(find<SettingsRow>(QStringLiteral("strictRow"))->isHidden());

    for (const char* name :
         {"strictSwitch", "lockBlacklistSwitch", "mechanism-password", "mechanism-text", "mechanism-delay", "penalty-5",
          "penalty-100", "tamper-blockTaskManager", "tamper-blockTimeChange", "tamper-blockInstallers"})
        EXPECT_FALSE(find(QString::fromLatin1(name))->isEnabled()) << name;
    // The inner line edit is checked, because that is the widget that takes the keys.
    for (const char* name : {"passwordField", "delayField", "wordsField", "penaltyField"})
        EXPECT_FALSE(find<InputChrome>(QString::fromLatin1(name))->lineEdit()->isEnabled()) << name;

    const AppState before = store->state();
    for (const char* name : {"strictSwitch", "mechanism-text", "penalty-5", "tamper-blockInstallers"})
        press(QString::fromLatin1(name));
    // The whole state is compared, so a press that changed some other setting would be noticed
    // too.
    EXPECT_TRUE(store->state() == before);

    // Released by an unlock, the session goes on and the panel is editable again.
    store->unlockSession();
    EXPECT_FALSE(shown(QStringLiteral("strictLockNotice")));
    EXPECT_TRUE(find(QStringLiteral("strictSwitch"))->isEnabled());
    EXPECT_TRUE(find<InputChrome>(QStringLiteral("passwordField"))->lineEdit()->isEnabled());
}

TEST_F(ProtectionPanelTest, AStrictLevelSessionWithoutStrictModeLeavesItEditable)
{
    AppState state = forcedSession();
    // The session still runs at the strict protection level, but neither flag is set. The panel
    // must therefore not take its lock from the level alone.
    state.focusSession.forced = false;
    state.settings.forcedFocus = false;
    auto store = makeStore(state);
    open(*store);
    EXPECT_FALSE(shown(QStringLiteral("strictLockNotice")));
    EXPECT_TRUE(find(QStringLiteral("mechanism-text"))->isEnabled());
}

TEST_F(ProtectionPanelTest, MechanismChipsKeepOneInCanonicalOrder)
{
    AppState state;
    state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Delay};
    auto store = makeStore(state);
    open(*store);
    EXPECT_TRUE(shown(QStringLiteral("delayField")));
    EXPECT_FALSE(shown(QStringLiteral("wordsField")));

    // This is the only mechanism chosen, so the press that would remove it is ignored and the chip
    // stays selected.
    press(QStringLiteral("mechanism-delay"));
    EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms, std::vector<UnlockMechanism>{UnlockMechanism::Delay});
    EXPECT_TRUE(find<Chip>(QStringLiteral("mechanism-delay"))->isSelected());

    press(QStringLiteral("mechanism-password"));
    // Password was added after Delay but is stored before it: the list keeps a fixed order, not
    // the order of the presses.
    EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms,
              (std::vector<UnlockMechanism>{UnlockMechanism::Password, UnlockMechanism::Delay}));
    EXPECT_EQ(hint(QStringLiteral("unlockBox")),
              QStringLiteral("解除严格模式前需要：输入自定义密码，等待一段时间后才可解除。可多选，至少保留一项。"));
    press(QStringLiteral("mechanism-text"));
    EXPECT_TRUE(shown(QStringLiteral("wordsField")));
    // On the page the waiting time stands above the word count, although Text comes before Delay
    // in the stored list. Both positions are mapped to the window, so they compare even if the
    // parents differ.
    EXPECT_LT(find(QStringLiteral("delayField"))->mapTo(window.get(), QPoint()).y(),
              find(QStringLiteral("wordsField"))->mapTo(window.get(), QPoint()).y());
}

TEST_F(ProtectionPanelTest, StrictModeWithoutAPasswordCannotStartAskingForOne)
{
    // Strict mode on, no password, waiting time alone: choosing the password mechanism would lock the user out.
    AppState state;
    state.settings.forcedFocus = true;
    state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Delay};
    auto store = makeStore(state);
    open(*store);
    press(QStringLiteral("mechanism-password"));
    EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms, std::vector<UnlockMechanism>{UnlockMechanism::Delay});
    EXPECT_EQ(find<TextLabel>(QStringLiteral("passError"))->sourceText(),
              QStringLiteral("请先在上方输入解锁密码，再选择「解锁密码」。"));
    // The phrase needs no password, so it is accepted in the same state and takes its place before
    // Delay.
    press(QStringLiteral("mechanism-text"));
    EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms,
              (std::vector<UnlockMechanism>{UnlockMechanism::Text, UnlockMechanism::Delay}));
}

TEST_F(ProtectionPanelTest, NumberFieldsAreClamped)
{
    AppState state;
    // The waiting time and word count fields are shown only for their mechanisms, so both are
    // chosen here.
    state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Text, UnlockMechanism::Delay};
    auto store = makeStore(state);
    open(*store);
    struct Case {
        const char* field;
        const char* typed;
        // Picks the one setting that the field writes to, so a single loop can serve all three
        // fields.
        std::function<qint64(const Settings&)> stored;
        qint64 expected;
    };
    // Values outside a range go to its nearest end: 1000 becomes 600 seconds, 2 words become 3, 99
    // become 30, a penalty of 0 becomes 1 and 12345678 becomes 999999. Values inside, such as 7
    // and 15, stay as typed.
    const std::vector<Case> cases{
        {"delayField", "1000", [](const Settings& s) { return s.unlockPolicy.delaySeconds; }, 600},
        {"delayField", "7", [](const Settings& s) { return s.unlockPolicy.delaySeconds; }, 7},
        {"wordsField", "2", [](const Settings& s) { return s.unlockPolicy.textWords; }, 3},
        {"wordsField", "99", [](const Settings& s) { return s.unlockPolicy.textWords; }, 30},
        {"penaltyField", "0", [](const Settings& s) { return s.penalty; }, 1},
        {"penaltyField", "15", [](const Settings& s) { return s.penalty; }, 15},
        {"penaltyField", "12345678", [](const Settings& s) { return s.penalty; }, 999999},
    };
    for (const Case& c : cases) {
        // The store is read straight after the last key, with no timer advanced: these fields have
        // no debounce to wait for.
        type(find<NumberField>(QString::fromLatin1(c.field))->lineEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(c.stored(store->state().settings), c.expected) << c.field << " " << c.typed;
    }
}

TEST_F(ProtectionPanelTest, PenaltyChipsAndTheClosingNote)
{
    auto store = makeStore();
    open(*store);
    auto selectedChips = [&] {
        QStringList names;
        for (const char* name : {"penalty-5", "penalty-10", "penalty-20", "penalty-100"})
            if (find<Chip>(QString::fromLatin1(name))->isSelected())
                names.append(QString::fromLatin1(name));
        return names;
    };
    // The default settings already match one of the chips.
    EXPECT_EQ(selectedChips(), QStringList{"penalty-10"});
    press(QStringLiteral("penalty-100"));
    // A chip sets the stored amount and the number field together, so the two cannot disagree.
    EXPECT_EQ(store->state().settings.penalty, 100);
    EXPECT_EQ(find<NumberField>(QStringLiteral("penaltyField"))->value(), 100);

    type(find<NumberField>(QStringLiteral("penaltyField"))->lineEdit(), QStringLiteral("20"));
    EXPECT_EQ(selectedChips(), QStringList{"penalty-20"});
    type(find<NumberField>(QStringLiteral("penaltyField"))->lineEdit(), QStringLiteral("15"));
    // A chip is selected only when the amount equals its own, and 15 matches none of the four.
    EXPECT_TRUE(selectedChips().isEmpty());
    EXPECT_TRUE(find<PreviewBox>(QStringLiteral("closingNote"))
                    ->shownText()
                    .endsWith(QStringLiteral("提前终止需支付罚金 ¥15（微信 / 支付宝）。")));
}

TEST_F(ProtectionPanelTest, TamperSwitchesAndTheirHint)
{
    auto store = makeStore();
    open(*store);
    EXPECT_EQ(hint(QStringLiteral("tamperBox")), QStringLiteral("关闭时只检测并记录，不会强制关闭任何程序。"));
    EXPECT_EQ(find(QStringLiteral("tamper-blockTimeChange"))->accessibleDescription(),
              QStringLiteral("打开系统设置等可改动时间的入口时立即关闭"));
    test::Announcements announcements;
    press(QStringLiteral("tamper-blockTaskManager"));
    // The announcement is read only after the window has settled, while the hint text can be read
    // right after a press.
    test::settle(find(QStringLiteral("tamperBox"))->window());
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("已开启 1 项：会话期间相关程序会被立即关闭，"
                                                                "未保存的内容可能丢失。仅在你自己的设备上使用。")});
    press(QStringLiteral("tamper-blockInstallers"));
    const TamperPolicy& policy = store->state().settings.tamperPolicy;
    EXPECT_TRUE(policy.blockTaskManager);
    EXPECT_FALSE(policy.blockTimeChange);
    EXPECT_TRUE(policy.blockInstallers);
    // The two detecting settings stay on, since the switches pressed here only decide what gets
    // closed.
    EXPECT_TRUE(policy.detectClockChanges);
    EXPECT_TRUE(policy.watchHostsFile);
    EXPECT_TRUE(hint(QStringLiteral("tamperBox")).startsWith(QStringLiteral("已开启 2 项：")));
    test::settle(find(QStringLiteral("tamperBox"))->window());
    ASSERT_EQ(announcements.heard().size(), 2);
    EXPECT_TRUE(announcements.heard().last().startsWith(QStringLiteral("已开启 2 项：")));
    // Turned off one by one: down to one it warns of one, at none nothing is said.
    press(QStringLiteral("tamper-blockTaskManager"));
    // Both presses come before the window settles, so the count goes from 2 to 1 to 0. Only the
    // step to 1 adds a line, which makes three in all.
    press(QStringLiteral("tamper-blockInstallers"));
    test::settle(find(QStringLiteral("tamperBox"))->window());
    ASSERT_EQ(announcements.heard().size(), 3);
    EXPECT_TRUE(announcements.heard().last().startsWith(QStringLiteral("已开启 1 项：")));
}

TEST_F(ProtectionPanelTest, BlocklistLockNeedsAPasswordAndRelocks)
{
    AppState state;
    state.settings.lockBlacklist = true;
    auto store = makeStore(state);
    open(*store);
    // Without a password the switch shows on, disabled, and the lock has no effect.
    EXPECT_TRUE(find<ToggleSwitch>(QStringLiteral("lockBlacklistSwitch"))->isOn());
    EXPECT_EQ(find(QStringLiteral("lockBlacklistSwitch"))->accessibleDescription(),
              QStringLiteral("修改黑名单前需要输入解锁密码，每次启动后需要重新解锁一次。"));
    EXPECT_FALSE(find(QStringLiteral("lockBlacklistSwitch"))->isEnabled());
    EXPECT_EQ(hint(QStringLiteral("blacklistLockBox")),
              QStringLiteral("需要先在上方设置解锁密码，否则开关没有可校验的密码。"));
    // The setting is stored as on, but with no password to check against the list counts as
    // unlocked.
    EXPECT_FALSE(store->blacklistLocked());

    setPassword(QStringLiteral("secret"));
    // The password was set through the fixture and not through the panel, so the signal is sent by
    // hand to make the panel look again.
    Q_EMIT store->passwordChanged();
    EXPECT_TRUE(find(QStringLiteral("lockBlacklistSwitch"))->isEnabled());
    EXPECT_EQ(hint(QStringLiteral("blacklistLockBox")),
              QStringLiteral("已开启：黑名单的增删与开关都需要先输入解锁密码。"));
    bool unlocked = false;
    store->unlockBlacklist(QStringLiteral("secret"),
                           [&](BlacklistUnlockResult r) { unlocked = r == BlacklistUnlockResult::Unlocked; });
    // The answer comes through a callback that writes to a local variable, so the test waits for
    // it before going on.
    ASSERT_TRUE(test::waitUntil([&] { return unlocked; }));
    // The unlock opens the list without changing the setting, which is still on.
    EXPECT_FALSE(store->blacklistLocked());

    press(QStringLiteral("lockBlacklistSwitch"));
    EXPECT_FALSE(store->state().settings.lockBlacklist);
    press(QStringLiteral("lockBlacklistSwitch"));
    EXPECT_TRUE(store->state().settings.lockBlacklist);
    // Switching the lock off and on again ends the earlier unlock, so the password is needed once
    // more.
    EXPECT_TRUE(store->blacklistLocked());
}

} // namespace
