/*
 * Lays out the title, the tally and a row of stop controls once, and lets `display` fill and show
 * them from a single `FocusDerived` value. The panel stores nothing about the session, so it
 * changes only when `display` is called again. Clicks leave as signals and alter nothing here.
 */
#include "ui/focus/session_panel.h"

#include "ui/focus/focus_texts.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

TextButton* controlButton(const QString& name, IconID icon, const QString& title, ButtonTone tone, QWidget* parent)
{
    auto* button = new TextButton(title, tone, false, parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(13);
    return button;
}

} // namespace

SessionPanel::SessionPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionPanel"));
    // A panel named by the session's title: a screen reader says it as the focus comes to the stop controls
    // when a session starts.
    setAccessibleRole(this, QAccessible::Pane);
    auto* box = new FramedBox(PaletteColor(&Palette::bg), PaletteColor(&Palette::border), QMargins(16, 16, 16, 16),
                              QBoxLayout::TopToBottom, this);
    m_title = new TextLabel(QString(), Typo::cardTitle(), PaletteColor(&Palette::fg2));
    m_title->setObjectName(QStringLiteral("sessionTitle"));
    m_title->setLetterSpacing(1.32);
    m_title->setWordWrap(true);
    box->contentLayout()->addWidget(padded(m_title, QMargins(0, 0, 0, 12)));
    m_tally = new TextLabel(QString(), Typo::hint(), PaletteColor(&Palette::muted));
    m_tally->setObjectName(QStringLiteral("pomodoroTally"));
    m_tally->setLetterSpacing(0.42);
    // The wrapper is kept as well as the label, because hiding the wrapper also removes the 10 px
    // below the tally.
    m_tallyRow = padded(m_tally, QMargins(0, 0, 0, 10));
    box->contentLayout()->addWidget(m_tallyRow);

    m_controls = new QWidget;
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_stop = controlButton(QStringLiteral("stopButton"), IconID::Stop, QStringLiteral("终止"), ButtonTone::Danger,
                           m_controls);
    m_password = controlButton(QStringLiteral("passwordButton"), IconID::Lock, QStringLiteral("输入密码终止"),
                               ButtonTone::Secondary, m_controls);
    // Has no title yet: its text depends on the penalty, which arrives with `display`.
    m_penalty =
        controlButton(QStringLiteral("penaltyButton"), IconID::Wallet, QString(), ButtonTone::Primary, m_controls);
    row->addWidget(m_stop);
    row->addWidget(m_password);
    row->addWidget(m_penalty);
    row->addStretch(1);
    box->contentLayout()->addWidget(m_controls);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 0);
    outer->addWidget(box);
    connect(m_stop, &TextButton::clicked, this, &SessionPanel::stopRequested);
    connect(m_password, &TextButton::clicked, this, &SessionPanel::passwordRequested);
    connect(m_penalty, &TextButton::clicked, this, &SessionPanel::penaltyRequested);
}

void SessionPanel::display(const FocusDerived& d)
{
    const QString title = FocusTexts::sessionTitle(d.fs.mode, d.fs.theme);
    m_title->setSourceText(title);
    // The panel's accessible name has to follow the title, since screen readers announce the panel
    // by it.
    updateAccessibleName(this, title);
    const std::optional<QString> tally = FocusTexts::pomodoroTally(d.fs);
    // Without a tally the label is emptied and its row hidden, so no text from an earlier session
    // stays behind.
    m_tally->setSourceText(tally.value_or(QString()));
    m_tallyRow->setVisible(tally.has_value());
    // Hiding `m_controls` hides all three buttons at once. Within a shown row, the stop button
    // keeps its place and is only enabled or disabled, while the password and penalty buttons
    // appear and disappear as a pair.
    const ControlRow controls = d.controlRow();
    m_controls->setVisible(controls.shown);
    m_stop->setEnabled(controls.stopEnabled);
    m_password->setVisible(controls.unlockButtons);
    m_penalty->setVisible(controls.unlockButtons);
    m_penalty->setTitle(FocusTexts::penaltyButton(d.penalty));
}

} // namespace tolvane
