#include "ui/unlock/unlock_challenge_fields.h"

#include "store/state_store.h"
#include "ui/kit/announcement.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <functional>
#include <utility>

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolvane {
namespace {

void setIfDifferent(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The phrase to copy, selectable by mouse and keys, and a Tab stop: a screen reader reaches and reads it.
class PhraseLabel : public QLabel {
public:
    explicit PhraseLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::follow(this, Metrics::radiusSm);
    }
};

// The wait line. While nothing is left to type it holds the focus (given by the program, never by Tab), so
// the keys stay in the dialog and a screen reader hears what is waited for. Its name is the wait as it stands
// when the focus comes in, not renamed every second, which a screen reader would read out; a screen reader
// ignores a line's new name, so what it says later (Return, the wait's end) is announced.
class WaitLine : public QWidget {
public:
    WaitLine(std::function<QString()> text, std::function<void()> onReturn)
        : m_text(std::move(text))
        , m_onReturn(std::move(onReturn))
    {
        setAccessibleRole(this, QAccessible::StaticText);
        setFocusPolicy(Qt::ClickFocus);
        FocusRing::follow(this, Metrics::radiusSm);
    }

    void rename() { updateAccessibleName(this, m_text()); }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        rename();
        QWidget::focusInEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_onReturn();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<QString()> m_text;
    std::function<void()> m_onReturn;
};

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

    m_passwordRow = makeInput(QStringLiteral("解锁密码"), m_passwordEdit);
    m_passwordEdit->setObjectName(QStringLiteral("unlockPassword"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    column->addWidget(m_passwordRow);

    auto* phraseBox = new FramedBox(PaletteColor(&Palette::surfaceWarm), PaletteColor(&Palette::border),
                                    QMargins(10, 8, 10, 8), QBoxLayout::TopToBottom);
    m_phrase = new PhraseLabel(phraseBox);
    m_phrase->setObjectName(QStringLiteral("unlockPhrase"));
    m_phrase->setTextFormat(Qt::PlainText);
    m_phrase->setFont(Typo::mono(12.5));
    m_phrase->setWordWrap(true);
    phraseBox->contentLayout()->addWidget(m_phrase);
    m_phraseRow = padded(phraseBox, QMargins(0, 10, 0, 0), this);
    column->addWidget(m_phraseRow);

    QWidget* copy = makeInput(QStringLiteral("按原样抄写上面的短语"), m_copyEdit);
    m_copyEdit->setObjectName(QStringLiteral("unlockCopy"));
    m_copyRow = padded(copy, QMargins(0, 8, 0, 0), this);
    column->addWidget(m_copyRow);

    m_delayRow = padded(makeWaitLine(), QMargins(0, 10, 0, 0), this);
    column->addWidget(m_delayRow);

    m_status = new TextLabel(QString(), Typo::hint(), PaletteColor(&Palette::muted));
    m_status->setObjectName(QStringLiteral("unlockStatus"));
    m_status->setLetterSpacing(0.42);
    m_status->setWordWrap(true);
    m_statusRow = padded(m_status, QMargins(0, 10, 0, 0), this);
    column->addWidget(m_statusRow);

    connect(m_passwordEdit, &QLineEdit::textEdited, this, &UnlockChallengeFields::passwordEdited);
    connect(m_copyEdit, &QLineEdit::textEdited, this, &UnlockChallengeFields::textEdited);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &UnlockChallengeFields::returnPressed);
    connect(m_copyEdit, &QLineEdit::returnPressed, this, &UnlockChallengeFields::returnPressed);
    connect(&m_store, &StateStore::unlockChanged, this, &UnlockChallengeFields::refresh);
    connect(&m_store, &StateStore::stateChanged, this, &UnlockChallengeFields::refresh);
    refresh();
}

QWidget* UnlockChallengeFields::makeInput(const QString& placeholder, QLineEdit*& edit)
{
    auto* input = m_wall ? InputChrome::wallInput(this) : new InputChrome(true, Metrics::controlHeight, this);
    input->setPlaceholder(placeholder);
    edit = input->lineEdit();
    return input;
}

QWidget* UnlockChallengeFields::makeWaitLine()
{
    auto* delay = new WaitLine([this] { return waitText(); }, [this] { returnPressed(); });
    delay->setObjectName(QStringLiteral("unlockDelay"));
    delay->setMinimumHeight(24);
    auto* delayLine = new QHBoxLayout(delay);
    delayLine->setContentsMargins(0, 0, 0, 0);
    delayLine->setSpacing(8);
    m_delayText = new TextLabel(QString(), Typo::ui(12.5), PaletteColor(&Palette::fg2), delay);
    m_delayText->setToldWithControl(true);
    m_delaySeconds = new TextLabel(QString(), Typo::mono(12), PaletteColor(&Palette::warn), delay);
    m_delaySeconds->setObjectName(QStringLiteral("unlockDelaySeconds"));
    m_delaySeconds->setToldWithControl(true);
    delayLine->addWidget(m_delayText);
    delayLine->addStretch(1);
    delayLine->addWidget(m_delaySeconds);
    m_delay = delay;
    // Never shown: what the wait line is labelled by while it is the first focus.
    m_waitIntro = new QWidget(this);
    m_waitIntro->setObjectName(QStringLiteral("unlockWaitIntro"));
    setAccessibleRole(m_waitIntro, QAccessible::StaticText);
    m_waitIntro->hide();
    setAccessibleLabelledBy(delay, m_waitIntro);
    return delay;
}

// "还需等待 13 秒" while time is left, then "等待已结束".
QString UnlockChallengeFields::waitText() const
{
    return m_layout.waiting ? QStringLiteral("还需等待 ") + m_layout.delaySeconds : QStringLiteral("等待已结束");
}

void UnlockChallengeFields::returnPressed()
{
    refresh();
    if (!m_layout.waiting) {
        Q_EMIT submitRequested();
        return;
    }
    // Nothing can be confirmed yet: say what the block waits for.
    tellWait();
}

// The end of the wait is told once, as it comes, wherever the focus is; by the block in view only (the wall
// may cover the focus screen's).
void UnlockChallengeFields::followWait(const ChallengeLayout& was)
{
    if (was.waiting && !m_layout.waiting && m_layout.delay && isVisible() && !KeyboardLayer::isCovered(this))
        tellWait();
}

void UnlockChallengeFields::tellWait()
{
    static_cast<WaitLine*>(m_delay)->rename();
    Announcement::say(this, waitText());
}

// A refused submission is told, and the focus goes back to the input to correct with its text selected, so
// that typing replaces it and Return submits again; the refusal shows under the fields, in view with them.
void UnlockChallengeFields::showRefusal()
{
    refresh();
    const std::optional<UnlockFlow>& flow = m_store.unlock();
    if (!flow || !flow->error || !isVisible())
        return;
    if (QLineEdit* input = firstInput()) {
        ReadingOrder::focus(input, Qt::OtherFocusReason);
        input->selectAll();
    }
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<KeyboardLayer*>(w)) {
            ReadingOrder::reveal(w);
            break;
        }
    }
    Announcement::say(this, *flow->error);
}

QString UnlockChallengeFields::password() const
{
    return m_passwordEdit->text();
}

QString UnlockChallengeFields::text() const
{
    return m_copyEdit->text();
}

QLineEdit* UnlockChallengeFields::firstInput() const
{
    if (m_layout.password)
        return m_passwordEdit;
    return m_layout.phrase ? m_copyEdit : nullptr;
}

QWidget* UnlockChallengeFields::firstFocus() const
{
    if (QLineEdit* input = firstInput())
        return input;
    return m_layout.delay ? m_delay : nullptr;
}

QWidget* UnlockChallengeFields::phraseText() const
{
    return m_phrase;
}

// The wait line alone says what the status line says of a wait alone ("还需：等待 13 秒"), so only one of them is
// heard; a refusal is the status line's own.
bool UnlockChallengeFields::waitTellsStatus() const
{
    return firstFocus() == m_delay && !m_layout.statusIsError;
}

QString UnlockChallengeFields::dialogDescription() const
{
    QStringList parts;
    if (firstFocus() != m_delay)
        parts << m_introduction;
    if (m_layout.phrase)
        parts << m_phrase->text();
    if (m_layout.visible && !waitTellsStatus())
        parts << m_layout.status;
    return told(parts);
}

QString UnlockChallengeFields::told(const QStringList& sentences)
{
    QString out;
    for (const QString& sentence : sentences) {
        if (sentence.isEmpty())
            continue;
        if (!out.isEmpty() && !out.endsWith(u'。'))
            out += u'。';
        out += sentence;
    }
    return out;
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
    const ChallengeLayout was = std::exchange(m_layout, ChallengeLayout::of(flow, m_monotonic()));
    m_passwordRow->setVisible(m_layout.password);
    m_phraseRow->setVisible(m_layout.phrase);
    m_phraseRow->layout()->setContentsMargins(0, m_layout.phraseTopPadding, 0, 0);
    m_copyRow->setVisible(m_layout.phrase);
    if (flow && m_phrase->text() != flow->challenge.phrase)
        m_phrase->setText(flow->challenge.phrase);
    m_delayRow->setVisible(m_layout.delay);
    m_delayText->setSourceText(m_layout.waiting ? QStringLiteral("还需等待") : QStringLiteral("等待已结束"));
    m_delaySeconds->setSourceText(m_layout.delaySeconds);
    m_delaySeconds->setVisible(m_layout.waiting);
    m_statusRow->setVisible(m_layout.visible);
    m_status->setSourceText(m_layout.status);
    m_status->setColor(m_layout.statusIsError ? PaletteColor(&Palette::danger) : PaletteColor(&Palette::muted));
    // Without a parent, showing would open a window of its own; the rows above are hidden either way.
    if (parentWidget())
        setVisible(m_layout.visible);
    describeFirstFocus();
    followWait(was);
}

void UnlockChallengeFields::setIntroduction(const QString& introduction)
{
    m_introduction = introduction;
    describeFirstFocus();
}

// The first focus tells the introduction: an input as its description, the wait line as its label, which a
// screen reader says before the wait (it says no description of a line of text). The copy field is described
// by the phrase to type into it as well.
void UnlockChallengeFields::describeFirstFocus()
{
    const QWidget* first = firstFocus();
    const QString intro = m_introduction;
    updateAccessibleDescription(m_passwordEdit, first == m_passwordEdit ? intro : QString());
    updateAccessibleDescription(m_copyEdit, told({first == m_copyEdit ? intro : QString(), m_phrase->text()}));
    updateAccessibleName(m_waitIntro, first == m_delay ? intro : QString());
    m_status->setToldWithControl(waitTellsStatus());
}

} // namespace tolvane
