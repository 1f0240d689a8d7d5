/*
 * Builds the rules tab and keeps its two wall texts in step with the store in both directions.
 * Typing goes through titleEdited or subtitleEdited, which cut the text to its limit and store it
 * at once; refresh brings stored values back into the fields. Writing to the subtitle editor from
 * code raises the same signal as typing, so those writes are bracketed by m_showingStored.
 * TextEditorFrame draws the subtitle's box around a frameless, transparent editor, and follows its
 * focus, line count and palette.
 */
#include "ui/settings/rules_tab.h"

#include "base/text.h"
#include "model/constants.h"
#include "store/state_store.h"
#include "ui/kit/decorations.h"
#include "ui/kit/field_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/settings/rule_item.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tolvane {

TextEditorFrame::TextEditorFrame(QPlainTextEdit* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(editor);
    editor->setParent(this);
    editor->setFrameShape(QFrame::NoFrame);
    // The viewport must not fill itself, or it would cover the background that the frame paints
    // behind it.
    editor->viewport()->setAutoFillBackground(false);
    editor->document()->setDocumentMargin(0);
    setFocusProxy(editor);
    // Focus lands on the editor while the outline is painted by the frame, so the frame has to
    // watch the editor's events to know when to repaint.
    editor->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TextEditorFrame::fitHeight);
    // Both calls read m_editor and run here so that colours and height are right before the first
    // signal or event arrives.
    applyColors();
    fitHeight();
}

void TextEditorFrame::applyColors()
{
    const Palette& palette = PaletteContext::of(this);
    QPalette colors = m_editor->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, palette.fg);
    colors.setColor(QPalette::Highlight, palette.accent);
    colors.setColor(QPalette::HighlightedText, palette.accentOn);
    // The roles set here are explicit on the editor and no longer follow an inherited palette,
    // which is why changeEvent and showEvent apply them again. Only the editor's palette is set,
    // not the frame's, so the call does not lead back into this frame's changeEvent.
    m_editor->setPalette(colors);
}

void TextEditorFrame::fitHeight()
{
    constexpr int minHeight = 68;
    constexpr int maxHeight = 200;
    const int lines = m_editor->document()->lineCount();
    // An empty document still counts as one line. With a line spacing of 17 px, three lines give
    // 51 + 14 = 65, raised to 68; four give 82; eleven give 201, held at 200, from where the
    // editor scrolls.
    const int text = int(std::ceil(QFontMetricsF(m_editor->font()).lineSpacing() * std::max(lines, 1)));
    setFixedHeight(std::clamp(text + 8 + 6, minHeight, maxHeight));
}

void TextEditorFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void TextEditorFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyColors();
}

bool TextEditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The base filter returns false, so the editor still receives the focus event and handles it
    // itself.
    return QWidget::eventFilter(watched, event);
}

// Focused, the frame is outlined in `accent` as every field is.
void TextEditorFrame::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    Decorations::paintBox(painter, rect(), palette.bg, m_editor->hasFocus() ? palette.accent : palette.border,
                          Metrics::radiusSm);
}

RulesTab::RulesTab(StateStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("rulesTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new TextLabel(QStringLiteral("匹配规则说明"), Typo::listTitle(), PaletteColor(&Palette::fg), this);
    heading->setContentsMargins(0, 4, 0, 4);
    column->addWidget(heading);
    column->addWidget(
        new RuleItem(QStringLiteral("域名"), QStringLiteral("weibo.com — 匹配该域名的所有页面"), true, this));
    column->addWidget(
        new RuleItem(QStringLiteral("通配"), QStringLiteral("*.bilibili.com — 匹配所有子域名"), true, this));
    column->addWidget(
        new RuleItem(QStringLiteral("关键字"), QStringLiteral("短视频 — 匹配标题 / 地址含关键字的页面"), false, this));

    auto* titleBox = new FieldBox(QStringLiteral("拦截页主标题"), std::nullopt, std::nullopt, this);
    titleBox->setContentsMargins(0, 14, 0, 0);
    m_title = new InputChrome(false, Metrics::controlHeight, titleBox);
    m_title->setObjectName(QStringLiteral("wallMessageField"));
    m_title->lineEdit()->setAccessibleName(QStringLiteral("拦截页主标题"));
    m_title->setLengthLimit(Constants::maxWallMessageLength, std::nullopt, QStringLiteral("主标题最多 200 个字符"));
    titleBox->contentLayout()->addWidget(m_title);
    column->addWidget(titleBox);
    // QLineEdit emits textEdited for the user's edits but not for setText, so the title needs no
    // guard like the subtitle's.
    connect(m_title->lineEdit(), &QLineEdit::textEdited, this, &RulesTab::titleEdited);

    auto* subtitleBox = new FieldBox(QStringLiteral("拦截页副标题（自定义提醒）"),
                                     QStringLiteral("将显示在拦截页主标题下方。"), std::nullopt, this);
    subtitleBox->setContentsMargins(0, 12, 0, 0);
    m_subtitle = new QPlainTextEdit;
    m_subtitle->setObjectName(QStringLiteral("wallSubtitleField"));
    m_subtitle->setAccessibleName(QStringLiteral("拦截页副标题（自定义提醒）"));
    m_subtitle->setFont(Typo::ui(12.5));
    m_subtitle->setTabChangesFocus(true);
    auto* frame = new TextEditorFrame(m_subtitle, subtitleBox);
    subtitleBox->contentLayout()->addWidget(frame);
    column->addWidget(subtitleBox);
    // QPlainTextEdit has no signal for user edits alone: textChanged also fires for setPlainText.
    // It is already connected when refresh() runs below, so the guard matters from the first fill
    // on.
    connect(m_subtitle, &QPlainTextEdit::textChanged, this, &RulesTab::subtitleEdited);
    refresh();
}

void RulesTab::titleEdited(const QString& text)
{
    QString stored = text;
    // An over-long text, from a paste for instance, is cut to its leading graphemes and put back,
    // so field and store hold the same string. A text within the limit is not rewritten, which
    // leaves the cursor where the user has it.
    if (graphemeCount(text) > Constants::maxWallMessageLength) {
        stored = leftGraphemes(text, Constants::maxWallMessageLength);
        m_title->setText(stored);
    }
    m_store.setSettings([stored](Settings& s) { s.wallMessage = stored; });
}

void RulesTab::subtitleEdited()
{
    if (m_showingStored)
        return;
    QString text = m_subtitle->toPlainText();
    if (graphemeCount(text) > Constants::maxWallSubtitleLength) {
        text = leftGraphemes(text, Constants::maxWallSubtitleLength);
        // setPlainText emits textChanged before it returns and so calls this method again; the
        // flag makes that inner call return at once, and the cut text is stored a single time
        // below.
        m_showingStored = true;
        m_subtitle->setPlainText(text);
        // setPlainText leaves the cursor at the start, where further typing would land in front of
        // the text.
        m_subtitle->moveCursor(QTextCursor::End);
        m_showingStored = false;
    }
    m_store.setSettings([text](Settings& s) { s.wallSubtitle = text; });
}

void RulesTab::refresh()
{
    const Settings& s = m_store.state().settings;
    m_title->setText(s.wallMessage);
    // Setting an equal text would still move the cursor to the start and drop the undo history, so
    // the editor is touched only when the texts differ.
    if (m_subtitle->toPlainText() != s.wallSubtitle) {
        // Without the flag, showing the stored text would run subtitleEdited and write to the
        // store in the middle of a refresh.
        m_showingStored = true;
        m_subtitle->setPlainText(s.wallSubtitle);
        m_showingStored = false;
    }
}

} // namespace tolvane
