/*
 * Edits the strict-mode settings: the strict switch, unlock password, blocklist lock, unlock
 * mechanisms, penalty and tamper switches. The handlers write to the store; refresh copies its
 * state back into the widgets and disables the controls while strictLocked holds. Turning strict
 * mode on needs a stored password; while one is being saved, the request waits in
 * m_strictAwaitsPassword and passwordSaved takes it up again. Refusals and notes share one line
 * under the strict switch, set through setPassError, which also refreshes the panel, has the line
 * announced and scrolls it into view.
 */
#include "ui/settings/protection_panel.h"

#include "base/text.h"
#include "protection/password_constants.h"
#include "protection/password_hash.h"
#include "store/state_store.h"
#include "ui/kit/announcement.h"
#include "ui/kit/chip.h"
#include "ui/kit/decorations.h"
#include "ui/kit/field_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/number_field.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_texts.h"
#include "ui/settings/settings_widgets.h"

#include <algorithm>
#include <array>

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr std::array<qint64, 4> penaltyPresets{5, 10, 20, 100};
// Bounds both the custom field and the value refresh shows in it. It fits an int, so a larger
// stored qint64 can be clamped to it before the cast.
constexpr int maxPenalty = 999999;

// One row of the tamper box. The member pointer lets a single loop build the rows while each
// switch reads and writes its own flag. The name ends the switch's object name, as in
// "tamper-blockTimeChange"; title and detail hold UTF-8 and must go through fromUtf8.
struct TamperText {
    bool TamperPolicy::*flag;
    const char* name;
    const char* title;
    const char* detail;
};

const std::array<TamperText, 3> tamperTexts{{
    {&TamperPolicy::blockTaskManager, "blockTaskManager", "拦截任务管理器",
     "活动监视器、终端等可结束本应用或目标应用的工具"},
    {&TamperPolicy::blockTimeChange, "blockTimeChange", "阻止修改系统时间", "打开系统设置等可改动时间的入口时立即关闭"},
    {&TamperPolicy::blockInstallers, "blockInstallers", "阻止安装新软件",
     "安装器、App Store 与软件更新在会话期间不可用"},
}};

// The 14 px top margin is what separates the boxes, since the panel's column has no spacing of its
// own.
FieldBox* fieldBox(const QString& label, const QString& name, QWidget* parent)
{
    auto* box = new FieldBox(label, QString(), std::nullopt, parent);
    box->setObjectName(name);
    box->setContentsMargins(0, 14, 0, 0);
    return box;
}

// A stack of a title and its explanation, as in the blocklist-lock and tamper rows.
QWidget* titledText(const QString& title, const QString& detail, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(SettingsWidgets::bodyText(title, PaletteColor(&Palette::fg2), widget));
    column->addWidget(SettingsWidgets::hintLine(detail, PaletteColor(&Palette::muted), widget));
    return widget;
}

// Returns the layout still empty: the caller adds the text, a stretch and then the switch, which
// so ends up at the right edge.
QHBoxLayout* switchRow(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    row->setMinimumHeight(34);
    return layout;
}

// The credentials file as a user reads it: under the home folder as "~/…".
QString shownPath(const QString& path)
{
    const QString home = QDir::homePath();
    // The slash is part of the test so that a sibling folder does not match: with home "/home/u",
    // "/home/u/a/b" becomes "~/a/b" but "/home/u2/a" stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// The frame and the line edit inside it are enabled separately, so both are set here to keep the
// field's look and its behaviour in step.
void enableField(NumberField* field, bool enabled)
{
    field->setChromeEnabled(enabled);
    field->lineEdit()->setEnabled(enabled);
}

} // namespace

ProtectionPanel::ProtectionPanel(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dangerZone"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);

    auto* header = SettingsWidgets::sectionTitle(QStringLiteral("严格模式"), PaletteColor(&Palette::danger), this);
    header->setContentsMargins(0, 0, 0, 10);
    column->addWidget(header);

    m_strictRow = new SettingsRow(QStringLiteral("开启严格模式"),
                                  QStringLiteral("会话一旦开始便无法暂停或终止；可支付罚金（微信 / 支付宝）提前终止"),
                                  true, this);
    m_strictRow->setObjectName(QStringLiteral("strictRow"));
    m_strictSwitch = new ToggleSwitch(false);
    m_strictSwitch->setObjectName(QStringLiteral("strictSwitch"));
    m_strictRow->addTrailing(m_strictSwitch);
    connect(m_strictSwitch, &ToggleSwitch::changeRequested, this, &ProtectionPanel::toggleForced);
    column->addWidget(m_strictRow);

    m_lockNotice = SettingsWidgets::hintLine(QStringLiteral("专注进行中 · 严格模式已锁定，无法修改任何选项。"),
                                             PaletteColor(&Palette::warn), this);
    m_lockNotice->setObjectName(QStringLiteral("strictLockNotice"));
    m_lockNotice->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_lockNotice);

    m_passErrorLine = SettingsWidgets::hintLine(QString(), PaletteColor(&Palette::danger), this);
    m_passErrorLine->setObjectName(QStringLiteral("passError"));
    m_passErrorLine->setContentsMargins(0, 8, 0, 0);
    Announcement::mark(m_passErrorLine);
    m_passErrorLine->hide();
    column->addWidget(m_passErrorLine);
    // The slot returns at once unless strict mode is waiting for a password, so other password
    // changes pass without effect.
    connect(&m_store, &StateStore::passwordChanged, this, &ProtectionPanel::passwordSaved);

    // Each build method appends its box to the column, so the order of these calls is the order on
    // screen.
    buildPassword();
    buildBlocklistLock();
    buildMechanisms();
    buildPenalty();
    buildTamper();

    m_note = new PreviewBox(QString(), std::nullopt, this);
    m_note->setObjectName(QStringLiteral("closingNote"));
    column->addSpacing(12);
    column->addWidget(m_note);
    // Comes last because refresh writes to widgets of every section and needs all their pointers
    // set.
    refresh();
}

void ProtectionPanel::buildPassword()
{
    m_passwordBox = fieldBox(QStringLiteral("解锁密码"), QStringLiteral("passwordBox"), this);
    m_password = new InputChrome(true, Metrics::controlHeight, m_passwordBox);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);
    m_password->lineEdit()->setPlaceholderText(QStringLiteral("输入自定义解锁密码"));
    m_password->lineEdit()->setAccessibleName(QStringLiteral("解锁密码"));
    m_passwordBox->contentLayout()->addWidget(m_password);
    // QLineEdit emits textEdited for the user's typing and not for text set by the program, so
    // this reports real edits alone.
    connect(m_password->lineEdit(), &QLineEdit::textEdited, this, &ProtectionPanel::passwordEdited);
    layout()->addWidget(m_passwordBox);
}

void ProtectionPanel::buildBlocklistLock()
{
    m_blacklistBox = fieldBox(QStringLiteral("黑名单密码锁"), QStringLiteral("blacklistLockBox"), this);
    auto* row = new QWidget(m_blacklistBox);
    QHBoxLayout* layout = switchRow(row);
    const QString title = QStringLiteral("修改黑名单前需要输入解锁密码");
    const QString detail = QStringLiteral("每次启动后需要重新解锁一次。");
    layout->addWidget(titledText(title, detail, row));
    layout->addStretch(1);
    m_blacklistSwitch = new ToggleSwitch(false, row);
    m_blacklistSwitch->setObjectName(QStringLiteral("lockBlacklistSwitch"));
    m_blacklistSwitch->setAccessibleName(QStringLiteral("黑名单密码锁"));
    // The accessible name is the box's label, so the description has to carry the row's own title
    // as well as its detail.
    updateAccessibleDescription(m_blacklistSwitch, title + QStringLiteral("，") + detail);
    layout->addWidget(m_blacklistSwitch);
    connect(m_blacklistSwitch, &ToggleSwitch::changeRequested, this, [this](bool on) {
        // The setting is stored before the relock, so the lock is already on when relockBlacklist
        // runs. Turning it off just stores the setting.
        m_store.setSettings([on](Settings& s) { s.lockBlacklist = on; });
        if (on)
            m_store.relockBlacklist();
    });
    m_blacklistBox->contentLayout()->addWidget(row);
    // The local variable hides the widget's own layout(), hence the explicit this.
    this->layout()->addWidget(m_blacklistBox);
}

// Adds a titled number field to the unlock box, which must already exist. The row comes back
// through the reference so that refresh can show or hide title, field and unit together; the field
// starts at its lowest value until refresh sets the stored one.
NumberField* ProtectionPanel::numberRow(QWidget*& row, const QString& title, int lowest, int highest,
                                        const QString& unit, const QString& name)
{
    row = new QWidget(m_unlockBox);
    row->setContentsMargins(0, 10, 0, 0);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(SettingsWidgets::bodyText(title, PaletteColor(&Palette::fg2), row));
    layout->addStretch(1);
    auto* field = new NumberField(lowest, lowest, highest, 90, unit, row);
    field->setObjectName(name);
    field->lineEdit()->setAccessibleName(title);
    layout->addWidget(field);
    layout->addWidget(SettingsWidgets::bodyText(unit, PaletteColor(&Palette::muted), row));
    m_unlockBox->contentLayout()->addWidget(row);
    return field;
}

void ProtectionPanel::buildMechanisms()
{
    m_unlockBox = fieldBox(QStringLiteral("解锁方式"), QStringLiteral("unlockBox"), this);
    auto* chips = new QWidget(m_unlockBox);
    chips->setObjectName(QStringLiteral("mechanismChips"));
    auto* layout = new QHBoxLayout(chips);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const UnlockMechanism mechanism : allCases<UnlockMechanism>()) {
        auto* chip = new Chip(label(mechanism), std::nullopt, false, chips);
        // Several mechanisms can be chosen together, unlike the penalty chips below, which stand
        // for one amount.
        chip->setChoice(Chip::Choice::SeveralOfMany);
        chip->setObjectName(QStringLiteral("mechanism-") + storedValue(mechanism));
        connect(chip, &Chip::clicked, this, [this, mechanism] { toggleMechanism(mechanism); });
        layout->addWidget(chip);
        m_mechanisms.push_back({mechanism, chip});
    }
    layout->addStretch(1);
    m_unlockBox->contentLayout()->addWidget(chips);

    m_delay = numberRow(m_delayRow, QStringLiteral("等待时长"), int(UnlockConstants::minDelaySeconds),
                        int(UnlockConstants::maxDelaySeconds), QStringLiteral("秒"), QStringLiteral("delayField"));
    connect(m_delay, &NumberField::valueEdited, this, [this](int value) {
        // The explicit qint64 widens the field's int so that value and limits are compared in the
        // type that is stored.
        const qint64 seconds =
            std::clamp<qint64>(value, UnlockConstants::minDelaySeconds, UnlockConstants::maxDelaySeconds);
        m_store.setSettings([seconds](Settings& s) { s.unlockPolicy.delaySeconds = seconds; });
    });
    m_words = numberRow(m_wordsRow, QStringLiteral("短语词数"), int(UnlockConstants::minTextWords),
                        int(UnlockConstants::maxTextWords), QStringLiteral("词"), QStringLiteral("wordsField"));
    connect(m_words, &NumberField::valueEdited, this, [this](int value) {
        const qint64 words = std::clamp<qint64>(value, UnlockConstants::minTextWords, UnlockConstants::maxTextWords);
        m_store.setSettings([words](Settings& s) { s.unlockPolicy.textWords = words; });
    });
    this->layout()->addWidget(m_unlockBox);
}

void ProtectionPanel::buildPenalty()
{
    m_penaltyBox = fieldBox(QStringLiteral("单次解锁罚金"), QStringLiteral("penaltyBox"), this);
    m_penaltyBox->setHint(QStringLiteral("提前终止需支付罚金，最低 ¥1，仅支持整数。"));
    auto* row = new QWidget(m_penaltyBox);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const qint64 amount : penaltyPresets) {
        auto* chip = new Chip(QStringLiteral("¥") + QString::number(amount), std::nullopt, false, row);
        chip->setObjectName(QStringLiteral("penalty-") + QString::number(amount));
        connect(chip, &Chip::clicked, this,
                [this, amount] { m_store.setSettings([amount](Settings& s) { s.penalty = amount; }); });
        layout->addWidget(chip);
        m_penaltyChips.push_back({amount, chip});
    }
    m_penalty = new NumberField(1, 1, maxPenalty, 110, QStringLiteral("自定义"), row);
    m_penalty->setObjectName(QStringLiteral("penaltyField"));
    m_penalty->lineEdit()->setAccessibleName(QStringLiteral("自定义罚金"));
    // The chips and this field write the same setting, so the last one used wins. An amount below
    // 1 is stored as 1.
    connect(m_penalty, &NumberField::valueEdited, this, [this](int value) {
        const qint64 amount = std::max<qint64>(1, value);
        m_store.setSettings([amount](Settings& s) { s.penalty = amount; });
    });
    layout->addWidget(m_penalty);
    layout->addStretch(1);
    m_penaltyBox->contentLayout()->addWidget(row);
    this->layout()->addWidget(m_penaltyBox);
}

void ProtectionPanel::buildTamper()
{
    m_tamperBox = fieldBox(QStringLiteral("反制保护"), QStringLiteral("tamperBox"), this);
    for (const TamperText& text : tamperTexts) {
        auto* row = new QWidget(m_tamperBox);
        QHBoxLayout* layout = switchRow(row);
        const QString title = QString::fromUtf8(text.title);
        layout->addWidget(titledText(title, QString::fromUtf8(text.detail), row));
        layout->addStretch(1);
        auto* toggle = new ToggleSwitch(false, row);
        toggle->setObjectName(QStringLiteral("tamper-") + QLatin1StringView(text.name));
        toggle->setAccessibleName(title);
        updateAccessibleDescription(toggle, QString::fromUtf8(text.detail));
        layout->addWidget(toggle);
        // Copied to a local so that the lambda holds the member pointer itself and not a reference
        // to the loop's row.
        const auto flag = text.flag;
        connect(toggle, &ToggleSwitch::changeRequested, this,
                [this, flag](bool on) { m_store.setSettings([flag, on](Settings& s) { s.tamperPolicy.*flag = on; }); });
        m_tamperBox->contentLayout()->addWidget(row);
        m_tamperRows.push_back({flag, toggle});
    }
    layout()->addWidget(m_tamperBox);
}

// Handles the strict switch. Turning it off needs no password; turning it on without a stored one
// is refused or put off, with a line that says why. Each path past the lock check ends in
// setPassError, whose refresh sets the switch back to the stored value, so a refused request does
// not leave it on.
void ProtectionPanel::toggleForced(bool on)
{
    if (SettingsTexts::strictLocked(m_store.state()))
        return;
    // A new request replaces one still waiting; the flag is set again below only if this one has
    // to wait too.
    m_strictAwaitsPassword = false;
    const QString typed = m_password->text();
    if (on && !m_store.hasPassword()) {
        // The field shows what was typed: never claim it is empty.
        if (typed.isEmpty()) {
            setPassError(QStringLiteral("请先在上方输入解锁密码，再开启严格模式。"));
        } else if (m_store.passwordSaving()) {
            // Not a refusal: passwordSaved repeats the request once the save is done. The line is
            // marked as a note and so takes the warning colour instead of the danger one.
            m_strictAwaitsPassword = true;
            setPassError(QStringLiteral("正在保存解锁密码，保存后即开启严格模式。"), true);
        } else if (graphemeCount(PasswordHash::typedText(typed)) < PasswordConstants::minLength) {
            // The length is counted in graphemes of what typedText returns, so a letter with a
            // combining accent counts once.
            setPassError(
                QStringLiteral("解锁密码至少 %1 个字符，补足后再开启严格模式。").arg(PasswordConstants::minLength));
        } else {
            // Text that is long enough, yet neither stored nor being saved, is reported as a
            // failed save.
            setPassError(QStringLiteral("解锁密码未能保存，暂不能开启严格模式。"));
        }
        return;
    }
    // The switch turns first, so a screen reader tells its new state before the line below it.
    m_store.setSettings([on](Settings& s) { s.forcedFocus = on; });
    // Turned on over a password the secret store would not seal, strict mode says where it is kept.
    const std::optional<QString> plainFile = on ? m_store.plainPasswordFile() : std::nullopt;
    // Strict mode is already on at this point, so this is a note and not an error. With no such
    // file the line is cleared, which also removes an earlier refusal.
    if (plainFile)
        setPassError(QStringLiteral("系统钥匙环未能加密解锁密码：它的校验值未加密，保存在只有你能读取的文件 %1 中。")
                         .arg(shownPath(*plainFile)),
                     true);
    else
        setPassError(QString());
}

void ProtectionPanel::passwordSaved()
{
    if (!m_strictAwaitsPassword)
        return;
    if (m_store.passwordSaving())
        return; // another edit of it is on its way
    // Runs through all the checks again: if the save ended without a stored password, the user
    // gets the matching message and strict mode stays off.
    toggleForced(true);
}

void ProtectionPanel::passwordEdited(const QString& text)
{
    m_passwordEdited = true;
    // Cleared before the store gets the new text: the waiting request belonged to the password as
    // it was, so typing on means the switch has to be used again.
    m_strictAwaitsPassword = false;
    m_store.setUnlockPassword(text);
    // Also runs refresh, which brings the hint about the draft password up to date with each edit.
    setPassError(QString());
}

// Works out the policy with this mechanism toggled and stores it unless it would need a password
// that is not there. On a refusal the store is unchanged, and the refresh in setPassError sets the
// chips back to the stored choice.
void ProtectionPanel::toggleMechanism(UnlockMechanism mechanism)
{
    if (SettingsTexts::strictLocked(m_store.state()))
        return;
    const Settings& settings = m_store.state().settings;
    const UnlockPolicy policy = SettingsTexts::toggledMechanism(settings.unlockPolicy, mechanism);
    // A copy of the settings, so that strictModeNeedsPassword can judge the new policy before
    // anything is stored.
    Settings wanted = settings;
    wanted.unlockPolicy = policy;
    // Strict mode must keep a way to unlock: asking for a password that does not exist would leave none.
    if (wanted.strictModeNeedsPassword() && !m_store.hasPassword()) {
        setPassError(QStringLiteral("请先在上方输入解锁密码，再选择「解锁密码」。"));
        return;
    }
    m_store.setSettings([policy](Settings& s) { s.unlockPolicy = policy; });
}

// Sets the text and colour of the line under the strict switch; an empty text hides it. A note is
// shown in the warning colour, anything else in the danger colour.
void ProtectionPanel::setPassError(const QString& text, bool note)
{
    // Must be read before refresh, which changes the line's visibility; afterwards a new line
    // could not be told from one that was already there.
    const bool shown = m_passErrorLine->isVisible();
    m_passError = text;
    m_passNote = note;
    refresh();
    if (text.isEmpty())
        return;
    // A line that appears is told by itself; one already there is told again with its new words, or the
    // same refusal once more.
    if (shown)
        Announcement::repeat(m_passErrorLine);
    revealPassLine();
}

// The line lies below the switch, which the focus keeps in view: the page scrolls on to show the line too.
void ProtectionPanel::revealPassLine()
{
    if (!m_passErrorLine->isVisible())
        return;
    // Showing the line or changing its text has only queued a new layout. Running the queued
    // requests now gives the line its final position, which the scrolling below depends on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Goes on to the top without stopping at the first match, so that nested scroll areas each
    // bring the line into view, with 16 px to spare above and below.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(m_passErrorLine))
            scroll->ensureWidgetVisible(m_passErrorLine, 0, 16);
    }
}

// Drops what belongs to this visit: the typed draft, a waiting strict request and the message
// line. It writes no setting; refresh then shows what the store holds.
void ProtectionPanel::reset()
{
    m_password->setText(QString());
    m_passwordEdited = false;
    m_strictAwaitsPassword = false;
    m_passError.clear();
    refresh();
}

// Can be called at any time and as often as needed: every value shown is taken from the store or
// from the panel's draft fields. The one thing that depends on the previous call is the spoken
// tamper warning, through m_tamperHint.
void ProtectionPanel::refresh()
{
    const Settings& s = m_store.state().settings;
    const bool locked = SettingsTexts::strictLocked(m_store.state());
    const bool hasPassword = m_store.hasPassword();

    m_strictSwitch->setOn(s.forcedFocus);
    m_strictSwitch->setEnabled(!locked);
    m_lockNotice->setVisible(locked);
    m_passErrorLine->setSourceText(m_passError);
    m_passErrorLine->setColor(PaletteColor(m_passNote ? &Palette::warn : &Palette::danger));
    m_passErrorLine->setVisible(!m_passError.isEmpty());
    // The row's border goes when the lock notice or the message line follows directly beneath it.
    m_strictRow->setShowsBorder(!locked && m_passError.isEmpty());

    // A draft notice appears only after the user has edited the field and while it is unlocked;
    // otherwise the box shows its usual hint in its default colour. Without the edited flag, an
    // untouched empty field would be judged as a draft.
    const std::optional<QString> draftNotice =
        m_passwordEdited && !locked ? SettingsTexts::passwordDraftNotice(m_password->text(), s, hasPassword)
                                    : std::nullopt;
    m_passwordBox->setHint(draftNotice.value_or(SettingsTexts::passwordHint(locked)));
    m_passwordBox->setHintColor(draftNotice ? std::optional<PaletteColor>(PaletteColor(&Palette::danger))
                                            : std::nullopt);
    m_password->setChromeEnabled(!locked);
    m_password->lineEdit()->setEnabled(!locked);

    m_blacklistBox->setHint(SettingsTexts::blacklistLockHint(locked, hasPassword, s.lockBlacklist));
    m_blacklistSwitch->setOn(s.lockBlacklist);
    // The lock asks for the unlock password, so its switch cannot be used until one is stored.
    m_blacklistSwitch->setEnabled(!locked && hasPassword);

    m_unlockBox->setHint(SettingsTexts::unlockHint(locked, s.unlockPolicy));
    const auto& mechanisms = s.unlockPolicy.mechanisms;
    auto selected = [&](UnlockMechanism m) {
        return std::find(mechanisms.begin(), mechanisms.end(), m) != mechanisms.end();
    };
    for (const auto& [mechanism, chip] : m_mechanisms) {
        chip->setSelected(selected(mechanism));
        chip->setEnabled(!locked);
    }
    // The waiting time and the word count show only while their mechanism is chosen. The values
    // are set even when hidden, so a row that appears again is already up to date.
    m_delayRow->setVisible(selected(UnlockMechanism::Delay));
    m_delay->setValue(int(s.unlockPolicy.delaySeconds));
    enableField(m_delay, !locked);
    m_wordsRow->setVisible(selected(UnlockMechanism::Text));
    m_words->setValue(int(s.unlockPolicy.textWords));
    enableField(m_words, !locked);

    // An amount of 20 selects the ¥20 chip and also fills the field; 37 selects no chip and shows
    // in the field alone.
    for (const auto& [amount, chip] : m_penaltyChips) {
        chip->setSelected(amount == s.penalty);
        chip->setEnabled(!locked);
    }
    // Limits what is displayed and leaves the store alone: a stored 0 shows as 1, and 1500000 as
    // 999999.
    m_penalty->setValue(int(std::clamp<qint64>(s.penalty, 1, maxPenalty)));
    enableField(m_penalty, !locked);

    const QString tamperHint = SettingsTexts::tamperHint(locked, s.tamperPolicy);
    m_tamperBox->setHint(tamperHint);
    // The warning that comes with a switch turned on is heard as it appears, after the switch's new state.
    const TamperPolicy& tamper = s.tamperPolicy;
    const bool warns = !locked && (tamper.blockTaskManager || tamper.blockTimeChange || tamper.blockInstallers);
    // Spoken only when the hint differs from that of the last refresh. The saved hint is empty on
    // the first call, so building the panel stays silent, and so do a locked panel and one with
    // all three switches off.
    if (warns && !m_tamperHint.isEmpty() && tamperHint != m_tamperHint)
        Announcement::say(this, tamperHint);
    // Saved after the comparison above, which needs the previous hint.
    m_tamperHint = tamperHint;
    for (const TamperRow& row : m_tamperRows) {
        row.toggle->setOn(s.tamperPolicy.*row.flag);
        row.toggle->setEnabled(!locked);
    }
    m_note->setText(SettingsTexts::closingNote(s.penalty));
}

void ProtectionPanel::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    // The tinted danger border sets this block apart from the ordinary settings around it.
    Decorations::paintBox(painter, rect(), palette.bg, palette.borderTint(palette.danger, 0.4), Metrics::radiusSm);
}

} // namespace tolvane
