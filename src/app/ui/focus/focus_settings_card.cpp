/*
 * Builds the card for theme and regret protection and keeps it in step with the store. Clicks on a
 * theme chip or the switch only write to the store; refresh() then reads the state back and
 * updates chips, switch and subtitle. The constructor does not call refresh(), so the card shows
 * no state until its owner does. Only the open flag and the typed text of the add row live here,
 * and the paths that change the flag end in refresh(), which shows or hides the row.
 */
#include "ui/focus/focus_settings_card.h"

#include "base/text.h"
#include "model/constants.h"
#include "store/state_store.h"
#include "ui/focus/focus_config_panel.h"
#include "ui/focus/focus_texts.h"
#include "ui/kit/chip.h"
#include "ui/kit/escape_key.h"
#include "ui/kit/field_box.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolvane {

FocusSettingsCard::FocusSettingsCard(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("focusSettings"));
    auto* panel = new FocusConfigPanel(QStringLiteral("专注设置"), this);

    auto* themes = new QWidget;
    auto* block = new QVBoxLayout(themes);
    block->setContentsMargins(0, 0, 0, 12);
    block->setSpacing(6);
    block->addWidget(fieldCaption(QStringLiteral("本次专注主题")));
    m_flowHost = new QWidget;
    m_flow = new FlowLayout(m_flowHost, 8);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_addChip = new Chip(QStringLiteral("添加"), IconID::Plus, false, m_flowHost);
    m_addChip->setObjectName(QStringLiteral("themeAddChip"));
    m_addChip->setChoice(Chip::Choice::Action);
    m_addChip->setAccessibleName(QStringLiteral("添加主题"));
    m_flow->addWidget(m_addChip);
    block->addWidget(m_flowHost);

    m_addRow = new QWidget;
    auto* addLine = new QHBoxLayout(m_addRow);
    addLine->setContentsMargins(0, 8, 0, 0);
    addLine->setSpacing(6);
    m_input = new InputChrome(true, Metrics::controlHeightSmall);
    m_input->setObjectName(QStringLiteral("themeInput"));
    m_input->setFixedWidth(110);
    m_input->setFocused(false);
    m_input->lineEdit()->setPlaceholderText(QStringLiteral("新主题名称"));
    m_input->lineEdit()->setAccessibleName(QStringLiteral("新主题名称"));
    m_input->setLengthLimit(Constants::maxLabelLength, std::nullopt, QStringLiteral("主题名称最多 24 个字符"));
    auto* add = new TextButton(QStringLiteral("添加"), ButtonTone::Secondary, true);
    add->setObjectName(QStringLiteral("themeCommit"));
    add->setAccessibleName(QStringLiteral("确认添加主题"));
    addLine->addWidget(m_input);
    addLine->addWidget(add);
    addLine->addStretch(1);
    block->addWidget(m_addRow);
    panel->contentLayout()->addWidget(themes);

    m_protection = new ToggleSwitch(false);
    m_protection->setObjectName(QStringLiteral("protectionSwitch"));
    m_protectionRow = new SettingsRow(QStringLiteral("反悔保护"), QString(), false);
    m_protectionRow->setObjectName(QStringLiteral("protectionRow"));
    m_protectionRow->addTrailing(m_protection);
    panel->contentLayout()->addWidget(m_protectionRow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    connect(m_addChip, &Chip::clicked, this, [this] {
        // A second click closes the row again but keeps the typed text, unlike Escape, which goes
        // through startAfresh() and empties it.
        m_addingTheme = !m_addingTheme;
        refresh();
        // The row opens on a line of its own, perhaps below the view: in view whole, its field focused.
        if (m_addingTheme) {
            ReadingOrder::focus(m_input->lineEdit(), Qt::OtherFocusReason);
            ReadingOrder::reveal(m_addRow);
        }
    });
    connect(m_input->lineEdit(), &QLineEdit::returnPressed, this, &FocusSettingsCard::commitTheme);
    connect(add, &TextButton::clicked, this, &FocusSettingsCard::commitTheme);
    // Escape closes the row and goes back to the chip that opened it.
    EscapeKey::closes(m_addRow, [this] {
        // The focus moves before the row closes: handFocusFromAddRow() then finds it outside the
        // row and leaves it on the add chip instead of moving it to the chosen theme. With the
        // theme list full the chip is hidden, and that method picks the target.
        if (m_addChip->isVisible())
            m_addChip->setFocus(Qt::OtherFocusReason);
        startAfresh();
    });
    connect(m_protection, &ToggleSwitch::changeRequested, this, [this](bool on) {
        m_store.setFocusConfig(
            [on](FocusConfig& c) { c.protection = on ? ProtectionLevel::Regret : ProtectionLevel::None; });
    });
}

QLineEdit* FocusSettingsCard::themeInput() const
{
    return m_input->lineEdit();
}

void FocusSettingsCard::commitTheme()
{
    // A text of nothing but whitespace returns here, with the row still open and its text
    // untouched.
    const QString theme = trimWhitespace(m_input->text());
    if (theme.isEmpty())
        return;
    m_input->setText(QString());
    // Cleared before the store call, so a refresh set off by the store's change already finds the
    // row closed.
    m_addingTheme = false;
    m_store.addTheme(theme);
    // Closes the row even if the store left its themes as they were.
    refresh();
}

void FocusSettingsCard::startAfresh()
{
    m_addingTheme = false;
    m_input->setText(QString());
    refresh();
}

// The row that closes with the focus in it (a theme just added) gives the focus to the chosen theme, the new
// one, else to the add chip, before it hides: never on to the next control of the screen.
void FocusSettingsCard::handFocusFromAddRow()
{
    // The window's own focus widget is also known while the window is inactive, so the handover
    // does not depend on activation.
    const QWidget* focused = window()->focusWidget();
    if (!focused || !m_addRow->isAncestorOf(focused))
        return;
    // Relies on refresh() having updated the selection first. No chip is selected when the
    // configured theme is not in the list.
    const auto chosen =
        std::find_if(m_chips.begin(), m_chips.end(), [](const Chip* chip) { return chip->isSelected(); });
    QWidget* target = chosen != m_chips.end() ? static_cast<QWidget*>(*chosen) : nullptr;
    // Asks whether the chip would show once the card does, so a card that is itself hidden still
    // finds it.
    if (!target && m_addChip->isVisibleTo(this))
        target = m_addChip;
    if (!target)
        target = ReadingOrder::nearest(this, m_addRow);
    if (target)
        ReadingOrder::focus(target, Qt::OtherFocusReason);
}

// Brings the widgets in line with the store. The order matters: chips are matched, titled and
// selected and the add chip is shown or hidden before the focus is handed on, since the handover
// chooses among them, and the add row hides last.
void FocusSettingsCard::refresh()
{
    const QStringList& themes = m_store.state().themes;
    const FocusConfig& cfg = m_store.state().focusConfig;
    // Theme chips are kept by position, before the add chip.
    while (m_chips.size() > themes.size()) {
        // This can run inside a click of the very chip being removed, so deletion waits for the
        // event loop; hiding takes it off the screen at once.
        Chip* last = m_chips.takeLast();
        last->hide();
        last->deleteLater();
    }
    while (m_chips.size() < themes.size()) {
        auto* chip = new Chip(QString(), std::nullopt, false, m_flowHost);
        chip->setObjectName(QStringLiteral("themeChip"));
        // The chip remembers its position, not its theme, and looks the name up at click time.
        // When the first of three themes goes, the third chip is removed and the other two get new
        // titles, with their connections still right.
        const qsizetype index = m_chips.size();
        connect(chip, &Chip::clicked, this, [this, index] {
            const QStringList& now = m_store.state().themes;
            if (index >= now.size())
                return;
            // A copy, because the store changes its state while the callback runs.
            const QString theme = now[index];
            m_store.setFocusConfig([theme](FocusConfig& c) { c.theme = theme; });
        });
        // Taken out and put back so it stays last: A, B, add becomes A, B, C, add.
        m_flow->removeWidget(m_addChip);
        m_flow->addWidget(chip);
        m_flow->addWidget(m_addChip);
        m_chips.append(chip);
    }
    for (qsizetype i = 0; i < themes.size(); ++i) {
        m_chips[i]->setTitle(themes[i]);
        m_chips[i]->setSelected(themes[i] == cfg.theme);
        m_chips[i]->show();
    }
    m_addChip->setVisible(themes.size() < Constants::maxThemes);
    m_flow->invalidate();
    // Does nothing unless the focus is inside the row, so refreshes with the row already closed
    // leave the focus alone.
    if (!m_addingTheme)
        handFocusFromAddRow();
    m_addRow->setVisible(m_addingTheme);
    // Any level other than Regret shows as off; switching on then replaces that level with Regret.
    m_protection->setOn(cfg.protection == ProtectionLevel::Regret);
    m_protectionRow->setSubtitle(FocusTexts::protectionSubtitle(cfg.protection));
}

} // namespace tolvane
