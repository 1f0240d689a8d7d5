/*
 * Builds the form for one new blocklist rule and keeps it in step with what is typed. Each edit
 * writes one string of m_form and then runs refresh(), which works out from m_form and the store's
 * state which fields show, the exceptions lock, the preview, the add button and the process
 * suggestions. submit() asks the form first for a refusal and then for the item, gives the item to
 * the store, emits added and ends with the close callback. The pattern's hint is kept apart from
 * refresh(): showRefusal() alone changes it after construction.
 */
#include "ui/blocklist/add_drawer.h"

#include "model/constants.h"
#include "model/rule_detection.h"
#include "store/state_store.h"
#include "ui/kit/announcement.h"
#include "ui/kit/decorations.h"
#include "ui/kit/field_box.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/part_swap.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/primary_action.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

const QString patternHint = QStringLiteral("自动识别：含 * 按通配、含域名结构按域名、其余按关键字匹配。");
const QString exceptionsHint = QStringLiteral("即使主域名被屏蔽，这些子域名仍可访问。");
const QString exceptionsLocked = QStringLiteral("专注进行中 · 例外已锁定，新规则将不带例外添加。");

// One process-name suggestion: the name, full width, 26 px high, `surfaceWarm` under the pointer.
class SuggestionButton : public KitButton {
    Q_OBJECT
public:
    SuggestionButton(const QString& name, QWidget* parent)
        : KitButton(parent)
        , m_name(name)
    {
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(Typo::mono(12));
    }

    QString visibleText() const override { return m_name; }
    // The 20 px are the two 10 px insets paintEvent() leaves beside the text: a name 84 px wide
    // asks for 104.
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(m_name) + 20, 26}; }

Q_SIGNALS:
    // Tells the drawer to look again at whether the list may stay open, since focus leaving a
    // suggestion changes no text.
    void focusLeft();

protected:
    void hoverChanged() override { update(); }
    void focusOutEvent(QFocusEvent* event) override
    {
        KitButton::focusOutEvent(event);
        Q_EMIT focusLeft();
    }
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        QPainter painter(this);
        if (isHot())
            painter.fillRect(rect(), palette.surfaceWarm);
        painter.setPen(palette.fg2);
        painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_name);
    }

private:
    QString m_name;
};

// The suggestion list's frame: `bg` with a 1 px `border`, 3 px above and below the buttons.
class SuggestionFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        QPainter painter(this);
        Decorations::paintBox(painter, rect(), palette.bg, palette.border, Metrics::radiusSm);
    }
};

// The inner line edit is named after the frame, so "patternField" holds "patternFieldEdit" and the
// two can be looked up apart.
InputChrome* input(bool monospaced, const QString& placeholder, const QString& objectName, QWidget* parent)
{
    auto* chrome = new InputChrome(monospaced, Metrics::controlHeight, parent);
    chrome->setObjectName(objectName);
    chrome->setPlaceholder(placeholder);
    chrome->lineEdit()->setObjectName(objectName + QStringLiteral("Edit"));
    return chrome;
}

} // namespace

// The drawer keeps a reference to the store, which must outlive it, and calls onClose without
// testing it, so onClose must hold a function. Widgets come first, then the connections, then one
// refresh() that gives the parts their first state.
AddDrawer::AddDrawer(StateStore& store, BlocklistTab defaultType, std::function<void()> onClose, QWidget* parent)
    : DrawerChrome(QStringLiteral("添加黑名单规则"), QStringLiteral("提交后即时生效"), parent)
    , m_store(store)
    , m_onClose(std::move(onClose))
{
    // Set before the type control and the focus proxy are made, as both start from it.
    m_form.tab = defaultType;
    QVBoxLayout* content = contentLayout();

    auto* typeRow = new QVBoxLayout;
    typeRow->setSpacing(6);
    typeRow->setContentsMargins(0, 0, 0, 12);
    typeRow->addWidget(fieldCaption(QStringLiteral("类型")));
    QList<SegmentedControl::Option> options;
    // A tab travels through the control as an int in a QVariant; the changeRequested handler turns
    // it back, so both ends must keep this form.
    for (BlocklistTab tab : {BlocklistTab::Websites, BlocklistTab::Apps})
        options.append({QVariant::fromValue(int(tab)), label(tab)});
    m_type = new SegmentedControl(options, QVariant::fromValue(int(m_form.tab)));
    m_type->setObjectName(QStringLiteral("ruleType"));
    auto* segmentRow = new QHBoxLayout;
    segmentRow->addWidget(m_type);
    segmentRow->addStretch(1);
    typeRow->addLayout(segmentRow);
    content->addLayout(typeRow);

    // Both groups of fields exist for the drawer's whole life and refresh() shows one of them, so
    // text typed under one type is still there after switching to the other and back.
    m_websiteFields = new QWidget;
    auto* website = new QVBoxLayout(m_websiteFields);
    website->setContentsMargins(0, 0, 0, 0);
    website->setSpacing(0);
    m_patternBox = new FieldBox(QStringLiteral("网址 / 域名 / 关键字"), patternHint);
    m_patternBox->setObjectName(QStringLiteral("patternBox"));
    FieldBox* patternBox = m_patternBox;
    m_pattern = input(true, QStringLiteral("例如 weibo.com、*.douyin.com 或 短视频"), QStringLiteral("patternField"),
                      patternBox);
    patternBox->contentLayout()->addWidget(m_pattern);
    website->addWidget(patternBox);
    website->addSpacing(12);
    m_exceptionsBox = new FieldBox(QStringLiteral("例外（放行子域名，可选）"), exceptionsHint);
    m_exceptionsBox->setObjectName(QStringLiteral("exceptionsBox"));
    m_exceptions = input(true, QStringLiteral("例如 news.qq.com、map.qq.com（逗号或空格分隔）"),
                         QStringLiteral("exceptionsField"), m_exceptionsBox);
    m_exceptionsBox->contentLayout()->addWidget(m_exceptions);
    website->addWidget(m_exceptionsBox);
    content->addWidget(m_websiteFields);

    m_appFields = new QWidget;
    auto* app = new QVBoxLayout(m_appFields);
    app->setContentsMargins(0, 0, 0, 0);
    app->setSpacing(0);
    auto* nameBox = new FieldBox(QStringLiteral("应用名称"));
    m_appName = input(false, QStringLiteral("例如 微信"), QStringLiteral("appNameField"), nameBox);
    nameBox->contentLayout()->addWidget(m_appName);
    app->addWidget(nameBox);
    app->addSpacing(12);
    auto* processBox = new FieldBox(QStringLiteral("进程名"));
    auto* processStack = new QVBoxLayout;
    processStack->setSpacing(4);
    // Needs at least one entry in suggestedProcesses(): first() may not be called on an empty
    // list.
    m_processName = input(true, QStringLiteral("例如 ") + Constants::suggestedProcesses().first(),
                          QStringLiteral("processNameField"), processBox);
    processStack->addWidget(m_processName);
    m_suggestions = new SuggestionFrame(processBox);
    m_suggestions->setObjectName(QStringLiteral("processSuggestions"));
    m_suggestionList = new QVBoxLayout(m_suggestions);
    // With the fixed button height and no spacing, a full list of six takes 6 × 26 + 2 × 3 = 162
    // px.
    m_suggestionList->setContentsMargins(0, 3, 0, 3);
    m_suggestionList->setSpacing(0);
    processStack->addWidget(m_suggestions);
    processBox->contentLayout()->addLayout(processStack);
    app->addWidget(processBox);
    content->addWidget(m_appFields);

    // Starts empty; refresh() fills it before the constructor returns.
    m_preview = new PreviewBox(QString(), QString());
    m_preview->setObjectName(QStringLiteral("matchPreview"));
    content->addSpacing(4);
    content->addWidget(m_preview);

    auto* cancel = new TextButton(QStringLiteral("取消"), ButtonTone::Ghost);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_submit = new TextButton(QStringLiteral("添加规则"), ButtonTone::Primary);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_submit);
    PrimaryAction::set(this, m_submit);

    // Closing and cancelling end in the same callback and write nothing to the store; what was
    // typed goes with the drawer.
    connect(this, &DrawerChrome::closeRequested, this, [this] { m_onClose(); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    connect(m_submit, &QAbstractButton::clicked, this, &AddDrawer::submit);
    // The choice goes into m_form first and refresh() then sets it on the control, so m_form
    // decides which type is shown.
    connect(m_type, &SegmentedControl::changeRequested, this, [this](const QVariant& value) {
        m_form.tab = BlocklistTab(value.toInt());
        refresh();
    });
    // Ties one input to one string of the form. The member pointer is copied into the handler,
    // which therefore stays usable after this local lambda is gone.
    auto bind = [this](InputChrome* chrome, QString AddRuleForm::*field) {
        connect(chrome->lineEdit(), &QLineEdit::textChanged, this, [this, field](const QString& text) {
            m_form.*field = text;
            refresh();
        });
    };
    bind(m_pattern, &AddRuleForm::pattern);
    // A refusal is told until the pattern changes.
    connect(m_pattern->lineEdit(), &QLineEdit::textChanged, this, [this] { showRefusal(std::nullopt); });
    bind(m_exceptions, &AddRuleForm::exceptions);
    bind(m_appName, &AddRuleForm::appName);
    bind(m_processName, &AddRuleForm::processName);
    // Return in a field adds the rule, as 添加规则 does.
    for (InputChrome* field : {m_pattern, m_exceptions, m_appName, m_processName}) {
        // Return arrives whatever the button's state, so that state is tested here: an application
        // with a name but no process name is not valid, and Return then does nothing.
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            if (m_submit->isEnabled())
                submit();
        });
    }
    // Focus entering or leaving the input changes no text, yet it opens or closes the suggestion
    // list.
    connect(m_processName, &InputChrome::focusChanged, this, &AddDrawer::refresh);
    // A session may start or end while the drawer is open, which locks or frees the exceptions at
    // once.
    connect(&m_store, &StateStore::stateChanged, this, &AddDrawer::refresh);
    refresh();
    setFocusProxy(m_form.tab == BlocklistTab::Apps ? m_appName : m_pattern);
}

void AddDrawer::showEvent(QShowEvent* event)
{
    DrawerChrome::showEvent(event);
    focusFirstField();
}

// Runs once per drawer: if it is hidden and shown again, the focus is not pulled back to the first
// field.
void AddDrawer::focusFirstField()
{
    if (m_focused)
        return;
    m_focused = true;
    QLineEdit* first = (m_form.tab == BlocklistTab::Apps ? m_appName : m_pattern)->lineEdit();
    first->setFocus(Qt::OtherFocusReason);
    // A screen reader tells the drawer's subtitle as the focus comes in and then passes over the description
    // of the field that took it (Orca says one description there): the field's hint is said after them.
    Announcement::say(first, first->accessibleDescription());
}

// Recomputes the whole display instead of applying a single change, so a handler can call it
// without saying what happened. It writes nothing to m_form itself.
void AddDrawer::refresh()
{
    const bool apps = m_form.tab == BlocklistTab::Apps;
    m_type->setValue(QVariant::fromValue(int(m_form.tab)));
    // The other type chosen by a click while the focus is in a field: the focus goes to the new first field.
    PartSwap::apply(this, {{m_websiteFields, !apps}, {m_appFields, apps}});
    // Exceptions would weaken a running session. What was typed stays (it is added if the session ends
    // first); the field's hint says why it is locked.
    const bool exceptionsAllowed = !m_store.state().focusSession.isActive();
    m_exceptions->setChromeEnabled(exceptionsAllowed);
    m_exceptions->lineEdit()->setEnabled(exceptionsAllowed);
    m_exceptionsBox->setHint(exceptionsAllowed ? exceptionsHint : exceptionsLocked);
    m_exceptionsBox->setHintColor(exceptionsAllowed ? std::nullopt : std::optional(PaletteColor(&Palette::warn)));
    m_preview->setMonospacedTail(m_form.preview());
    // For a website, valid() asks only for a stored pattern that is not empty, not for one without
    // a fault; submit() looks for the fault and tells the reason.
    m_submit->setEnabled(m_form.valid());
    rebuildSuggestions();
}

// Closing goes the same way as finding no match: the wanted list is empty, the frame hides and the
// old buttons are removed.
void AddDrawer::rebuildSuggestions()
{
    // The list stays while the focus is in the input or has moved on to a suggestion (Tab from the input).
    const QWidget* focused = QApplication::focusWidget();
    const bool open = m_processName->lineEdit()->hasFocus() || (focused && m_suggestions->isAncestorOf(focused));
    const QStringList wanted = open ? m_form.suggestions() : QStringList();
    // Must come before the comparison below: on the first call both lists are empty, and returning
    // early would leave the empty frame showing.
    m_suggestions->setVisible(!wanted.isEmpty());
    // An unchanged list keeps its buttons. Tab from one suggestion to the next also runs
    // refresh(), and a rebuild then would remove the button that has just taken the focus.
    if (wanted == m_shownSuggestions)
        return;
    // Recorded before the old buttons are hidden, so a refresh set off by their loss of focus
    // compares with the new list.
    m_shownSuggestions = wanted;
    while (QLayoutItem* item = m_suggestionList->takeAt(0)) {
        if (QWidget* widget = item->widget()) { // possibly the very button being clicked
            // Hidden now because deletion waits for the event loop; until then the old button
            // would still be drawn in the frame.
            widget->hide();
            // Not deleted directly: a click sets the input's text, which can lead back here while
            // that button's clicked signal is still being delivered.
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller; deleting it leaves the widget alone.
        delete item;
    }
    for (const QString& name : wanted) {
        auto* button = new SuggestionButton(name, m_suggestions);
        button->setObjectName(QStringLiteral("suggestion-") + name);
        // Taking the suggestion keeps (or brings back) the focus in the input, so the list follows what it holds.
        connect(button, &QAbstractButton::clicked, this, [this, name] {
            const QWidget* focused = QApplication::focusWidget();
            if (focused && m_suggestions->isAncestorOf(focused))
                m_processName->lineEdit()->setFocus(Qt::OtherFocusReason);
            // An exact match is not suggested, so the name taken drops out of the list, while
            // longer names containing it can remain.
            m_processName->setText(name);
        });
        connect(button, &SuggestionButton::focusLeft, this, &AddDrawer::refresh);
        m_suggestionList->addWidget(button);
    }
}

// With no refusal the usual hint and colour return. Edits to other fields leave a refusal
// standing, since only the pattern's own handler clears it.
void AddDrawer::showRefusal(const std::optional<QString>& refusal)
{
    m_patternBox->setHint(refusal.value_or(patternHint));
    m_patternBox->setHintColor(refusal ? std::optional(PaletteColor(&Palette::danger)) : std::nullopt);
}

// Can be called without the button, so it relies on no enabled state: a fault is shown and the
// drawer stays open, and a form that yields no item, such as an empty pattern, ends without a
// message.
void AddDrawer::submit()
{
    if (const std::optional<QString> refusal = m_form.refusal()) {
        showRefusal(refusal);
        Announcement::say(this, *refusal);
        return;
    }
    // Read again at the moment of adding, so the rule follows the session's state now and not the
    // look of the exceptions field.
    const bool exceptionsAllowed = !m_store.state().focusSession.isActive();
    const std::optional<BlocklistItem> item = m_form.item(exceptionsAllowed);
    if (!item)
        return;
    // Text that parses to no exception is not reported as left out.
    const bool dropsExceptions = !exceptionsAllowed && m_form.tab == BlocklistTab::Websites &&
                                 !RuleDetection::parseExceptions(m_form.exceptions).isEmpty();
    m_store.addBlocklistItem(*item);
    if (dropsExceptions)
        m_store.showToast(QStringLiteral("已添加黑名单规则 · 专注进行中，例外未添加"));
    Q_EMIT added(m_form.tab);
    // Comes last because the callback may dispose of the drawer; no member is read after it.
    m_onClose();
}

} // namespace tolvane

#include "add_drawer.moc"
