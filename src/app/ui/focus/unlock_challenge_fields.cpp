/*
 * Creates the rows for password, phrase, copied text, delay and status once; `refresh` then
 * decides which of them show. It derives a `ChallengeLayout` from the store's unlock flow and the
 * monotonic time, and runs at construction and on two store signals. What the user types is passed
 * on through signals and never written to the store here, while `setPassword` and `setText` bring
 * values in from outside.
 */
#include "ui/focus/unlock_challenge_fields.h"

#include "store/state_store.h"
#include "ui/focus/framed_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// `QLineEdit::setText` moves the cursor to the end and clears the selection and the undo history.
// Skipping equal text lets a caller write back what was just typed without disturbing an edit in
// the middle of it.
void setIfDifferent(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

UnlockChallengeFields::UnlockChallengeFields(StateStore& store, bool wall, QWidget* parent, MonotonicSource monotonic)
    : QWidget(parent)
    , m_store(store)
    , m_wall(wall)
    , m_monotonic(monotonic ? std::move(monotonic) : MonotonicSource(systemMonotonicClock))
{
    setObjectName(QStringLiteral("unlockChallengeFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // `makeInput` also sets `m_passwordEdit`, so it has to run before the lines that configure the
    // edit.
    m_passwordRow = makeInput(QStringLiteral("解锁密码"), m_passwordEdit);
    m_passwordEdit->setObjectName(QStringLiteral("unlockPassword"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    column->addWidget(m_passwordRow);

    auto* phraseBox = new FramedBox(PaletteColor(&Palette::surfaceWarm), PaletteColor(&Palette::border),
                                    QMargins(10, 8, 10, 8), QBoxLayout::TopToBottom);
    m_phrase = new QLabel(phraseBox);
    m_phrase->setObjectName(QStringLiteral("unlockPhrase"));
    // Plain text keeps characters such as `<` or `&` visible as they are; the user has to copy the
    // phrase exactly.
    m_phrase->setTextFormat(Qt::PlainText);
    m_phrase->setFont(Typo::mono(12.5));
    m_phrase->setWordWrap(true);
    m_phrase->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phraseBox->contentLayout()->addWidget(m_phrase);
    m_phraseRow = padded(phraseBox, QMargins(0, 10, 0, 0), this);
    column->addWidget(m_phraseRow);

    QWidget* copy = makeInput(QStringLiteral("按原样抄写上面的短语"), m_copyEdit);
    m_copyEdit->setObjectName(QStringLiteral("unlockCopy"));
    m_copyRow = padded(copy, QMargins(0, 8, 0, 0), this);
    column->addWidget(m_copyRow);

    auto* delay = new QWidget;
    delay->setObjectName(QStringLiteral("unlockDelay"));
    delay->setMinimumHeight(24);
    auto* delayLine = new QHBoxLayout(delay);
    delayLine->setContentsMargins(0, 0, 0, 0);
    delayLine->setSpacing(8);
    m_delayText = new TextLabel(QString(), Typo::ui(12.5), PaletteColor(&Palette::fg2), delay);
    m_delaySeconds = new TextLabel(QString(), Typo::mono(12), PaletteColor(&Palette::warn), delay);
    m_delaySeconds->setObjectName(QStringLiteral("unlockDelaySeconds"));
    delayLine->addWidget(m_delayText);
    delayLine->addStretch(1);
    delayLine->addWidget(m_delaySeconds);
    m_delayRow = padded(delay, QMargins(0, 10, 0, 0), this);
    column->addWidget(m_delayRow);

    m_status = new TextLabel(QString(), Typo::hint(), PaletteColor(&Palette::muted));
    m_status->setObjectName(QStringLiteral("unlockStatus"));
    m_status->setLetterSpacing(0.42);
    m_status->setWordWrap(true);
    m_statusRow = padded(m_status, QMargins(0, 10, 0, 0), this);
    column->addWidget(m_statusRow);

    // `textEdited` reports typing only, so values set through `setPassword` and `setText` are not
    // sent back out as edits.
    connect(m_passwordEdit, &QLineEdit::textEdited, this, &UnlockChallengeFields::passwordEdited);
    connect(m_copyEdit, &QLineEdit::textEdited, this, &UnlockChallengeFields::textEdited);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &UnlockChallengeFields::submitRequested);
    connect(m_copyEdit, &QLineEdit::returnPressed, this, &UnlockChallengeFields::submitRequested);
    // No timer runs here: the remaining seconds are worked out anew only when `refresh` is called.
    connect(&m_store, &StateStore::unlockChanged, this, &UnlockChallengeFields::refresh);
    connect(&m_store, &StateStore::stateChanged, this, &UnlockChallengeFields::refresh);
    refresh();
}

// Returns the framed input for the layout and hands its line edit back through `edit`. `m_wall`
// picks the variant, so it must be set before the first call.
QWidget* UnlockChallengeFields::makeInput(const QString& placeholder, QLineEdit*& edit)
{
    auto* input = m_wall ? InputChrome::wallInput(this) : new InputChrome(true, Metrics::controlHeight, this);
    input->setPlaceholder(placeholder);
    edit = input->lineEdit();
    return input;
}

QString UnlockChallengeFields::password() const
{
    return m_passwordEdit->text();
}

QString UnlockChallengeFields::text() const
{
    return m_copyEdit->text();
}

// Goes by the layout of the last `refresh`: the password comes first, then the copied phrase. The
// result is null when neither is asked for, for instance while only a delay is shown, so callers
// must check it.
QLineEdit* UnlockChallengeFields::firstInput() const
{
    if (m_layout.password)
        return m_passwordEdit;
    return m_layout.phrase ? m_copyEdit : nullptr;
}

void UnlockChallengeFields::setPassword(const QString& password)
{
    setIfDifferent(m_passwordEdit, password);
}

void UnlockChallengeFields::setText(const QString& text)
{
    setIfDifferent(m_copyEdit, text);
}

void UnlockChallengeFields::refresh()
{
    const std::optional<UnlockFlow>& flow = m_store.unlock();
    // The flow may be empty. The layout is computed for that case too, so the lines below need no
    // branch of their own except where they read the challenge itself.
    m_layout = ChallengeLayout::of(flow, m_monotonic());
    m_passwordRow->setVisible(m_layout.password);
    m_phraseRow->setVisible(m_layout.phrase);
    // The space above the phrase comes from the layout and replaces the 10 px set in the
    // constructor.
    m_phraseRow->layout()->setContentsMargins(0, m_layout.phraseTopPadding, 0, 0);
    m_copyRow->setVisible(m_layout.phrase);
    if (flow && m_phrase->text() != flow->challenge.phrase)
        m_phrase->setText(flow->challenge.phrase);
    m_delayRow->setVisible(m_layout.delay);
    // When the wait ends the row can stay with its closing text, while the seconds beside it are
    // hidden.
    m_delayText->setSourceText(m_layout.waiting ? QStringLiteral("还需等待") : QStringLiteral("等待已结束"));
    m_delaySeconds->setSourceText(m_layout.delaySeconds);
    m_delaySeconds->setVisible(m_layout.waiting);
    m_statusRow->setVisible(m_layout.visible);
    m_status->setSourceText(m_layout.status);
    m_status->setColor(m_layout.statusIsError ? PaletteColor(&Palette::danger) : PaletteColor(&Palette::muted));
    // Without a parent, showing would open a window of its own; the rows above are hidden either way.
    if (parentWidget())
        setVisible(m_layout.visible);
}

} // namespace tolvane
