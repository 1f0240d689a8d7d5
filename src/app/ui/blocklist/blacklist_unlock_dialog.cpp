/*
 * Asks for the unlock password and passes it to the store, which answers through a callback.
 * Between the two m_checking is set, which disables the button and makes submit() ignore further
 * calls. Success closes the dialog through the callback given at construction; any other result
 * goes to showRefusal(), which shows and announces the reason and leaves the dialog open for
 * another try.
 */
#include "ui/blocklist/blacklist_unlock_dialog.h"

#include "store/state_store.h"
#include "ui/kit/announcement.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvane {

BlacklistUnlockDialog::BlacklistUnlockDialog(StateStore& store, std::function<void()> onClose, QWidget* parent)
    : DialogFrame(parent)
    , m_store(store)
    , m_onClose(std::move(onClose))
{
    setWindowTitle(QStringLiteral("解锁黑名单"));
    QVBoxLayout* column = this->column();
    auto* title = new TextLabel(QStringLiteral("解锁黑名单"), Typo::cardTitle(), PaletteColor(&Palette::fg2));
    title->setToldWithControl(true);
    title->setContentsMargins(0, 0, 0, 8);
    column->addWidget(title);
    auto* explanation =
        new TextLabel(QStringLiteral("黑名单已锁定。输入解锁密码后才能增删或关闭规则，本次运行期间有效。"),
                      Typo::hint(), PaletteColor(&Palette::muted));
    explanation->setLetterSpacing(0.42);
    explanation->setWordWrap(true);
    explanation->setContentsMargins(0, 0, 0, 12);
    // Heard as the dialog opens, after its title.
    explanation->setToldWithControl(true);
    setAccessibleDescription(explanation->sourceText());
    column->addWidget(explanation);

    m_password = new InputChrome(true, Metrics::controlHeight);
    m_password->setObjectName(QStringLiteral("unlockPassword"));
    m_password->lineEdit()->setObjectName(QStringLiteral("unlockPasswordEdit"));
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);
    m_password->lineEdit()->setAccessibleName(QStringLiteral("解锁密码"));
    m_password->setPlaceholder(QStringLiteral("解锁密码"));
    column->addWidget(m_password);

    m_error = new TextLabel(QString(), Typo::hint(), PaletteColor(&Palette::danger));
    m_error->setObjectName(QStringLiteral("unlockError"));
    m_error->setLetterSpacing(0.42);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 8, 0, 0);
    // Hidden until the first refusal, so it takes no room in the column. Typing does not hide it
    // again; the next refusal replaces its text.
    m_error->hide();
    column->addWidget(m_error);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 12, 0, 0);
    footer->setSpacing(8);
    m_unlock = new TextButton(QStringLiteral("解锁"), ButtonTone::Primary, true);
    m_unlock->setObjectName(QStringLiteral("unlockButton"));
    auto* cancel = new TextButton(QStringLiteral("取消"), ButtonTone::Ghost, true);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    footer->addWidget(m_unlock);
    footer->addWidget(cancel);
    footer->addStretch(1);
    column->addLayout(footer);

    connect(m_password->lineEdit(), &QLineEdit::textChanged, this, &BlacklistUnlockDialog::refresh);
    // Return reaches submit() even while the button is disabled, so submit() makes the same two
    // tests itself.
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, &BlacklistUnlockDialog::submit);
    connect(m_unlock, &QAbstractButton::clicked, this, &BlacklistUnlockDialog::submit);
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    setFocusProxy(m_password);
    refresh();
}

void BlacklistUnlockDialog::refresh()
{
    m_unlock->setEnabled(!m_password->text().isEmpty() && !m_checking);
}

void BlacklistUnlockDialog::submit()
{
    const QString password = m_password->text(); // exactly as typed
    if (password.isEmpty() || m_checking)
        return;
    // The store refuses a cooldown at once, without checking: its text is the one of this moment.
    const std::optional<QString> cooling = m_store.unlockCooldownText();
    // Set before the store is called: a result delivered during the call clears it again, whereas
    // setting it afterwards would leave the dialog locked.
    m_checking = true;
    refresh();
    // The dialog may be gone when the result arrives; the pointer is then null and the callback
    // does nothing.
    QPointer<BlacklistUnlockDialog> self(this);
    m_store.unlockBlacklist(password, [self, cooling](BlacklistUnlockResult result) {
        if (!self)
            return;
        // Cleared before the result is handled, so the refresh() inside showRefusal() can enable
        // the button again.
        self->m_checking = false;
        if (result == BlacklistUnlockResult::Unlocked) {
            // The callback may dispose of the dialog, so nothing of it is touched afterwards.
            self->m_onClose();
            return;
        }
        self->showRefusal(result, cooling);
    });
}

// For a cooldown the text read before the check is preferred. If there was none, the store is
// asked again, and if it has none either, the wrong-password text stands.
void BlacklistUnlockDialog::showRefusal(BlacklistUnlockResult result, const std::optional<QString>& cooling)
{
    QString text = QStringLiteral("解锁密码错误");
    if (result == BlacklistUnlockResult::Unavailable)
        text = QStringLiteral("暂时无法验证解锁密码，请稍后再试");
    else if (result == BlacklistUnlockResult::CoolingDown)
        text = cooling ? *cooling : m_store.unlockCooldownText().value_or(text);
    m_error->setSourceText(text);
    m_error->show();
    // Told by the window, each refusal: a notice inside the dialog would have a screen reader present the
    // window and the dialog again before it.
    Announcement::say(this, text);
    // Only a password that was judged wrong is cleared; one that could not be checked stays for the next try.
    if (result == BlacklistUnlockResult::WrongPassword)
        m_password->setText(QString());
    // Needed when the password stays: its text has not changed, so no textChanged comes to enable
    // the button after the check.
    refresh();
    // The message may have just appeared or wrap to a different number of lines, so the dialog's
    // size is worked out anew.
    updateGeometry();
    refit();
}

} // namespace tolvane
