/*
 * Runs the unlock inputs against a real StateStore instead of setting their state by hand. A test
 * stores a policy with storeWith, builds the widget with makeFields, and then begins, submits or
 * cancels an unlock on the store. The widget has to follow by itself: it shows an input for a
 * mechanism still needed, hides it once satisfied, and tells the rest in its status line. The
 * widget refers to the store, so storeWith has to run before makeFields.
 */
#include "ui/unlock/unlock_challenge_fields.h"

#include "focus_fixture.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui_support/widget_probe.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tolvane;

namespace {

// Adds to the shared focus fixture a store with a chosen unlock policy, a window holding the
// fields, and shortcuts for reading them.
class ChallengeFieldsTest : public test::FocusFixture {
protected:
    // The state is a running session under strict protection. The policy goes through normalized
    // first, so the store gets it in the form a settings change would leave, and a waiting time
    // below the permitted minimum would not stay as given.
    StateStore& storeWith(std::vector<UnlockMechanism> mechanisms, qint64 delay = 30)
    {
        AppState state = runningState(ProtectionLevel::Strict, true);
        state.settings.unlockPolicy = UnlockPolicy{std::move(mechanisms), delay, 3}.normalized();
        return makeStore(state);
    }

    // Replacing root deletes the previous window together with its fields, so pointers from an
    // earlier call dangle unless the test has moved the old root away. The palette context is
    // attached to the window before the fields are built inside it.
    UnlockChallengeFields* makeFields(bool wall = false)
    {
        root = std::make_unique<QWidget>();
        root->resize(420, 300);
        new PaletteContext(root.get(), Palette::light());
        auto* fields = new UnlockChallengeFields(*store, wall, root.get(), timers.monotonic());
        fields->setGeometry(0, 0, 420, 300);
        root->show();
        return fields;
    }

    bool submit(const QString& password, const QString& text)
    {
        // The answer arrives through a callback, so the test waits until the optional is filled. A
        // false result is then a real refusal, while a missing answer fails the expectation before
        // it is returned as false.
        std::optional<bool> result;
        store->submitUnlock(password, text, [&](bool ok) { result = ok; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // Reads the limit set on the frame around the line edit, which is known without waiting for a
    // layout pass.
    static int inputHeight(QLineEdit* edit) { return edit->parentWidget()->maximumHeight(); }
    // Asks whether the widget would be visible within its window, so a widget hidden by itself or
    // by a parent counts as not shown.
    static bool shown(QWidget* w) { return w->isVisibleTo(w->window()); }
    static QString status(UnlockChallengeFields* f)
    {
        return f->findChild<TextLabel*>(QStringLiteral("unlockStatus"))->sourceText();
    }

    // Owns the whole widget tree of a test. As a member of this derived class it is destroyed
    // before the members of the base fixture.
    std::unique_ptr<QWidget> root;
};

} // namespace

TEST_F(ChallengeFieldsTest, NothingWithoutAFlow)
{
    storeWith({UnlockMechanism::Password});
    UnlockChallengeFields* fields = makeFields();
    EXPECT_FALSE(fields->isVisible());
    // No call reaches the widget here: beginning and cancelling on the store alone must show and
    // hide it.
    store->beginUnlock();
    EXPECT_TRUE(fields->isVisible());
    EXPECT_TRUE(shown(fields->passwordInput()));
    EXPECT_EQ(status(fields), QStringLiteral("还需：输入解锁密码"));
    store->cancelUnlock();
    EXPECT_FALSE(fields->isVisible());
}

TEST_F(ChallengeFieldsTest, InputsFollowThePolicyAndDisappearWhenSatisfied)
{
    storeWith({UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay}, 30);
    UnlockChallengeFields* fields = makeFields();
    // The phrase is made when the unlock begins, so it is taken from the returned challenge and
    // can later be typed back exactly.
    const QString phrase = store->beginUnlock().challenge.phrase;
    EXPECT_TRUE(shown(fields->passwordInput()));
    EXPECT_TRUE(shown(fields->copyInput()));
    auto* phraseLabel = fields->findChild<QLabel*>(QStringLiteral("unlockPhrase"));
    EXPECT_EQ(phraseLabel->text(), phrase);
    EXPECT_TRUE(phraseLabel->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(fields->passwordInput()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fields->passwordInput()->accessibleName(), QStringLiteral("解锁密码"));
    EXPECT_EQ(fields->copyInput()->accessibleName(), QStringLiteral("按原样抄写上面的短语"));

    // The attempt as a whole fails, yet the password and the phrase were right and are remembered.
    // Their inputs disappear, and only the 30 seconds remain in the status.
    EXPECT_TRUE(submit(QStringLiteral("right"), phrase) == false); // the waiting time is not over yet
    EXPECT_FALSE(shown(fields->passwordInput()));
    EXPECT_FALSE(shown(fields->copyInput()));
    EXPECT_EQ(fields->currentLayout().phraseTopPadding, 10);
    EXPECT_EQ(status(fields), QStringLiteral("还需：等待 30 秒"));
}

TEST_F(ChallengeFieldsTest, DelayLineCountsDownWithTheStoreTicks)
{
    storeWith({UnlockMechanism::Delay}, 5); // the shortest waiting time a policy keeps
    UnlockChallengeFields* fields = makeFields();
    store->beginUnlock();
    auto* seconds = fields->findChild<TextLabel*>(QStringLiteral("unlockDelaySeconds"));
    EXPECT_FALSE(shown(fields->passwordInput()));
    EXPECT_FALSE(shown(fields->copyInput()));
    EXPECT_EQ(seconds->sourceText(), QStringLiteral("5 秒"));
    advance(1);
    EXPECT_EQ(seconds->sourceText(), QStringLiteral("4 秒"));
    // One second has already passed, so four more use up the five. The countdown then goes away
    // and the status line takes over.
    advance(4);
    EXPECT_FALSE(shown(seconds));
    EXPECT_EQ(status(fields), QStringLiteral("还需：等待已结束"));
}

TEST_F(ChallengeFieldsTest, WrongPasswordShowsTheErrorInDangerAndKeepsTheText)
{
    storeWith({UnlockMechanism::Password});
    UnlockChallengeFields* fields = makeFields();
    store->beginUnlock();
    // Five keystrokes give five signals, each carrying the whole text so far and not just the new
    // character.
    QSignalSpy edited(fields, &UnlockChallengeFields::passwordEdited);
    fields->passwordInput()->setFocus();
    QTest::keyClicks(fields->passwordInput(), QStringLiteral("wrong"));
    ASSERT_EQ(edited.size(), 5);
    EXPECT_EQ(edited.last().at(0).toString(), QStringLiteral("wrong"));

    EXPECT_FALSE(submit(fields->password(), fields->text()));
    auto* line = fields->findChild<TextLabel*>(QStringLiteral("unlockStatus"));
    EXPECT_EQ(line->sourceText(), QStringLiteral("解锁密码错误"));
    EXPECT_EQ(line->currentColor(), Palette::light().danger);
    EXPECT_EQ(fields->password(), QStringLiteral("wrong"));
    // The store reports the failure in its own, shorter wording; the status line words the same
    // error for the field.
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("密码错误")});

    // Setting the owner's text back does not count as an edit and keeps an unchanged text's cursor.
    fields->passwordInput()->setCursorPosition(2);
    // QLineEdit::setText moves the cursor to the end, so setPassword must leave an equal text
    // alone. Otherwise an owner echoing each edit back would throw the cursor out of the middle of
    // the word.
    fields->setPassword(QStringLiteral("wrong"));
    EXPECT_EQ(fields->passwordInput()->cursorPosition(), 2);
    EXPECT_EQ(edited.size(), 5);
}

TEST_F(ChallengeFieldsTest, WallStyleChangesOnlyTheInputs)
{
    storeWith({UnlockMechanism::Password, UnlockMechanism::Text});
    // The unlock is already running when the fields are built, so they must pick up its state on
    // construction.
    store->beginUnlock();
    UnlockChallengeFields* plain = makeFields(false);
    const int plainHeight = inputHeight(plain->passwordInput());
    // Keeps the first window alive, since the next makeFields would delete it while plain is still
    // needed for the comparison below.
    auto rootPlain = std::move(root);
    UnlockChallengeFields* wall = makeFields(true);
    EXPECT_TRUE(wall->isWall());
    EXPECT_EQ(plainHeight, 34);
    EXPECT_EQ(inputHeight(wall->passwordInput()), 40);
    // A QFont has either a pixel or a point size and returns -1 for the other, so comparing both
    // also catches a size given in the wrong unit.
    EXPECT_EQ(wall->passwordInput()->font().pixelSize(), Typo::ui(13).pixelSize());
    EXPECT_EQ(wall->passwordInput()->font().pointSizeF(), Typo::ui(13).pointSizeF());
    EXPECT_EQ(wall->currentLayout(), plain->currentLayout());
}

TEST_F(ChallengeFieldsTest, LooksTheSameInBothStylesApartFromTheInputs)
{
    storeWith({UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay});
    store->beginUnlock();
    for (bool wall : {false, true}) {
        for (const Palette* palette : {&Palette::light(), &Palette::dark()}) {
            // Each combination of style and palette gets a fresh window; the one before is deleted
            // here with its fields.
            root = std::make_unique<QWidget>();
            root->setObjectName(QStringLiteral("background"));
            new PaletteContext(root.get(), *palette);
            root->setAutoFillBackground(true);
            auto* fields = new UnlockChallengeFields(*store, wall, root.get(), timers.monotonic());
            // The fields sit 16 pixels in from each edge, which makes the window 400 + 32 = 432
            // wide and 32 higher than the size hint.
            fields->setGeometry(16, 16, 400, fields->sizeHint().height());
            root->resize(432, fields->sizeHint().height() + 32);
            root->show();
            const QImage image = test::grabSettled(root.get());
            test::keepGrab(image,
                           QStringLiteral("challenge-%1-%2")
                               .arg(wall ? QStringLiteral("wall") : QStringLiteral("field"),
                                    palette == &Palette::light() ? QStringLiteral("light") : QStringLiteral("dark")));
            // The input's fill: `bg` in the field style, `surface` in the wall style.
            const QPoint inside = fields->passwordInput()->parentWidget()->geometry().center() + QPoint(16, 16);
            // The sample is taken at x = 24, 8 pixels in from the fields' left edge at 16, and at
            // the middle height of the input. A small colour distance is allowed instead of an
            // exact match.
            const QColor expected = wall ? palette->surface : palette->bg;
            EXPECT_LT(test::colorDistance(test::pixel(image, QPoint(20 + 4, inside.y())), expected), 8)
                << test::hexName(test::pixel(image, QPoint(20, inside.y()))).toStdString();
        }
    }
}
