/*
 * Builds the scenes from which the UI kit's pictures are taken: a tall page of components in their
 * various states, a sample page with a drawer or dialog over it, and a sheet showing keyboard
 * focus moving from control to control. The tall page is put together by one helper per section,
 * which adds a card to a shared column; two helpers also hand back widgets to be pressed or
 * hovered once the page has its size. Colours come from a PaletteContext attached to the root
 * widget. The two page builders return a root that the caller owns, while the focus sheet comes
 * back as a finished image.
 */
#include "ui_kit/gallery/kit_gallery.h"

#include "ui/kit/badge_label.h"
#include "ui/kit/card_box.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/chip.h"
#include "ui/kit/drawer_chrome.h"
#include "ui/kit/field_box.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/list_row.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/number_field.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/time_field.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"
#include "ui/kit/view_header.h"
#include "ui_support/widget_probe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace tolvane::test {
namespace {

// A page background in `bg`, as the window paints it.
class Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Looks the palette up at paint time and not in the constructor, because the builders attach
    // the PaletteContext to the page after creating it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PaletteContext::of(this).bg);
    }
};

// One colour role as a labelled swatch.
class Swatch : public QWidget {
public:
    Swatch(const QString& name, QColor Palette::*role, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
        , m_role(role)
    {
        // The size matches what paintEvent draws: a box about 30 high at the top and a label 20
        // high from y = 34 to 54, both within a width of 86. Change them together.
        setFixedSize(86, 54);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = PaletteContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(palette.*m_role);
        // A pen 1 wide is centred on the path, so the half pixel offset makes the outline cover
        // whole pixels. Across, the path runs from 0.5 to 85.5 and the stroke from 0 to 86, the
        // full width of the widget.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 85, 30), 4, 4);
        painter.setFont(Typo::mono(10));
        painter.setPen(palette.fg2);
        painter.drawText(QRectF(0, 34, 86, 20), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    }

private:
    QString m_name;
    // A pointer to a Palette member, not a colour. It is applied to the palette found at paint
    // time, so the same swatch code works for either theme.
    QColor Palette::*m_role;
};

// Appends a horizontal line to the column and returns it for the caller to fill. addLayout gives
// the column ownership, so the line lives on after this call. The margins of 4 above and below are
// part of the line, so they hold whatever spacing the column uses.
QHBoxLayout* row(QVBoxLayout* column, int spacing = 10)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(spacing);
    line->setContentsMargins(0, 4, 0, 4);
    column->addLayout(line);
    return line;
}

// Call this after the last widget of a row. The stretch takes the leftover width, which keeps the
// widgets before it together at the left.
void finishRow(QHBoxLayout* line)
{
    line->addStretch(1);
}

// The fixed width makes the controls of successive rows start at the same x, however long the
// caption's text is.
TextLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, Typo::hint(), PaletteColor(&Palette::muted), parent);
    label->setFixedWidth(120);
    return label;
}

// Adds a titled card and the gap of 14 below it. The page column has a spacing of 0, so this gap
// is what separates one card from the next. The caller fills the returned card through
// contentLayout().
CardBox* section(QVBoxLayout* page, const QString& title, const QString& hint, QWidget* parent)
{
    auto* card = new CardBox(title, hint, 16, parent);
    page->addWidget(card);
    page->addSpacing(14);
    return card;
}

void addPalette(QVBoxLayout* page, QWidget* parent)
{
    CardBox* card = section(page, QStringLiteral("Palette 色板"), QStringLiteral("15 roles"), parent);
    // Created without a parent, because addLayout below hands it to the card's content layout.
    // Until then the flow has no widget to give its items to, so the swatches name the card as
    // their parent themselves.
    auto* flow = new FlowLayout(nullptr, 8);
    // Pairs a label with a member pointer, so one table serves both themes. The card's hint says
    // 15 roles, so it has to change along with the number of entries here.
    const std::pair<const char*, QColor Palette::*> roles[] = {
        {"bg", &Palette::bg},         {"surface", &Palette::surface},   {"surfaceWarm", &Palette::surfaceWarm},
        {"fg", &Palette::fg},         {"fg2", &Palette::fg2},           {"muted", &Palette::muted},
        {"meta", &Palette::meta},     {"border", &Palette::border},     {"borderSoft", &Palette::borderSoft},
        {"accent", &Palette::accent}, {"accentOn", &Palette::accentOn}, {"success", &Palette::success},
        {"warn", &Palette::warn},     {"danger", &Palette::danger},     {"raisedShadow", &Palette::raisedShadow}};
    for (const auto& [name, role] : roles)
        flow->addWidget(new Swatch(QString::fromLatin1(name), role, card));
    card->contentLayout()->addLayout(flow);
}

void addIcons(QVBoxLayout* page, QWidget* parent)
{
    CardBox* card = section(page, QStringLiteral("Icons 图标"), QStringLiteral("16 / 24"), parent);
    for (qreal size : {16.0, 24.0}) {
        auto* flow = new FlowLayout(nullptr, 14, 10);
        // The ids come from allCases and not from a list kept here, so the section follows the
        // enumeration. The outer loop repeats the whole set at 16 and at 24, each in its own flow.
        for (IconID id : allCases<IconID>())
            flow->addWidget(new Icon(id, size, 1.6, card));
        card->contentLayout()->addLayout(flow);
        card->contentLayout()->addSpacing(10);
    }
}

// Adds one row per tone, with normal, pressed and disabled buttons and two small ones. The pressed
// samples are not pressed here: they go into pressLater, and buildKitGallery sends the mouse press
// after it has resized the page.
void addButtons(QVBoxLayout* page, QWidget* parent, QList<QWidget*>& pressLater)
{
    CardBox* card =
        section(page, QStringLiteral("Buttons 按钮"), QStringLiteral("normal · pressed · disabled"), parent);
    const std::pair<ButtonTone, QString> tones[] = {{ButtonTone::Primary, QStringLiteral("primary")},
                                                    {ButtonTone::Secondary, QStringLiteral("secondary")},
                                                    {ButtonTone::Ghost, QStringLiteral("ghost")},
                                                    {ButtonTone::Danger, QStringLiteral("danger")}};
    for (const auto& [tone, name] : tones) {
        QHBoxLayout* line = row(card->contentLayout());
        line->addWidget(caption(name, card));
        auto* normal = new TextButton(QStringLiteral("开始专注"), tone, false, card);
        normal->setIcon(IconID::Play);
        auto* pressed = new TextButton(QStringLiteral("按下 Pressed"), tone, false, card);
        pressLater.append(pressed);
        auto* disabled = new TextButton(QStringLiteral("停用"), tone, false, card);
        disabled->setEnabled(false);
        auto* small = new TextButton(QStringLiteral("小按钮"), tone, true, card);
        small->setIcon(IconID::Plus);
        auto* smallPressed = new TextButton(QStringLiteral("Small"), tone, true, card);
        pressLater.append(smallPressed);
        // The vertical alignment lets a button keep its own height and sit centred in the row, so
        // small and normal sizes can stand side by side.
        for (QWidget* w :
             {static_cast<QWidget*>(normal), static_cast<QWidget*>(pressed), static_cast<QWidget*>(disabled),
              static_cast<QWidget*>(small), static_cast<QWidget*>(smallPressed)})
            line->addWidget(w, 0, Qt::AlignVCenter);
        finishRow(line);
    }
}

// hoverLater plays the part that pressLater has in addButtons: the chip and the icon button put in
// it are hovered by buildKitGallery after the page is resized.
void addSelection(QVBoxLayout* page, QWidget* parent, QList<QWidget*>& hoverLater)
{
    CardBox* card =
        section(page, QStringLiteral("Selection 选择"), QStringLiteral("switch · segments · chips"), parent);
    QHBoxLayout* switches = row(card->contentLayout(), 16);
    switches->addWidget(caption(QStringLiteral("ToggleSwitch"), card));
    // The pairs are (on, enabled) and match names by index: {true, false} at index 2 goes with 开
    // 停用, a switch that is on but disabled. The loop below counts to 4, so both arrays must keep
    // four entries in the same order.
    const std::pair<bool, bool> states[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    const QString names[] = {QStringLiteral("开"), QStringLiteral("关"), QStringLiteral("开 停用"),
                             QStringLiteral("关 停用")};
    for (int i = 0; i < 4; ++i) {
        auto* toggle = new ToggleSwitch(states[i].first, card);
        toggle->setEnabled(states[i].second);
        toggle->setAccessibleName(names[i]);
        switches->addWidget(toggle);
    }
    finishRow(switches);

    QHBoxLayout* segments = row(card->contentLayout(), 16);
    segments->addWidget(caption(QStringLiteral("SegmentedControl"), card));
    const QList<SegmentedControl::Option> options{{QStringLiteral("dark"), QStringLiteral("深色")},
                                                  {QStringLiteral("light"), QStringLiteral("浅色")},
                                                  {QStringLiteral("auto"), QStringLiteral("Auto")}};
    segments->addWidget(new SegmentedControl(options, QStringLiteral("light"), card));
    // No option has the key none, so this control shows a value that matches nothing in its list.
    // The next one covers a lone segment, with a number as its key instead of a string.
    segments->addWidget(new SegmentedControl(options, QStringLiteral("none"), card));
    segments->addWidget(new SegmentedControl({{1, QStringLiteral("番茄钟")}}, 1, card));
    finishRow(segments);

    QHBoxLayout* chips = row(card->contentLayout(), 8);
    chips->addWidget(caption(QStringLiteral("Chip"), card));
    // The flag after the optional icon is the selected state. The row goes through selected and
    // unselected chips, a hovered one, one selected with an icon, and disabled chips in both
    // states.
    chips->addWidget(new Chip(QStringLiteral("25 分钟"), std::nullopt, true, card));
    chips->addWidget(new Chip(QStringLiteral("45 分钟"), std::nullopt, false, card));
    auto* hot = new Chip(QStringLiteral("悬停 Hover"), IconID::Clock, false, card);
    hoverLater.append(hot);
    chips->addWidget(hot);
    chips->addWidget(new Chip(QStringLiteral("微信"), IconID::Wallet, true, card));
    auto* disabled = new Chip(QStringLiteral("停用"), std::nullopt, false, card);
    disabled->setEnabled(false);
    chips->addWidget(disabled);
    auto* disabledOn = new Chip(QStringLiteral("停用 选中"), std::nullopt, true, card);
    disabledOn->setEnabled(false);
    chips->addWidget(disabledOn);
    finishRow(chips);

    QHBoxLayout* boxes = row(card->contentLayout(), 16);
    boxes->addWidget(caption(QStringLiteral("Checkbox"), card));
    const std::pair<Checkbox::State, QString> checks[] = {{Checkbox::State::Off, QStringLiteral("未选")},
                                                          {Checkbox::State::On, QStringLiteral("已选")},
                                                          {Checkbox::State::Partial, QStringLiteral("部分")}};
    for (const auto& [state, name] : checks) {
        auto* box = new Checkbox(state, card);
        // The box is built from a state alone, with no text, so the accessible name is what tells
        // the three apart for assistive tools.
        box->setAccessibleName(name);
        boxes->addWidget(box);
    }
    finishRow(boxes);

    QHBoxLayout* icons = row(card->contentLayout(), 8);
    icons->addWidget(caption(QStringLiteral("IconButton"), card));
    auto* plain = new IconButton(IconID::Trash, 16, Metrics::iconButton, card);
    plain->setToolTip(QStringLiteral("删除"));
    auto* hovered = new IconButton(IconID::Edit, 16, Metrics::iconButton, card);
    hovered->setToolTip(QStringLiteral("编辑"));
    hoverLater.append(hovered);
    auto* small = new IconButton(IconID::Close, 14, Metrics::iconButtonSmall, card);
    small->setToolTip(QStringLiteral("关闭"));
    auto* tinted = new IconButton(IconID::Alert, 16, Metrics::iconButton, card);
    // The tint is given as a palette role and not as a fixed colour, so the same call serves the
    // light and the dark page.
    tinted->setTint(PaletteColor(&Palette::danger));
    tinted->setToolTip(QStringLiteral("警告"));
    auto* off = new IconButton(IconID::Lock, 16, Metrics::iconButton, card);
    off->setToolTip(QStringLiteral("锁定"));
    off->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(plain), static_cast<QWidget*>(hovered), static_cast<QWidget*>(small),
                       static_cast<QWidget*>(tinted), static_cast<QWidget*>(off)})
        icons->addWidget(w);
    finishRow(icons);
}

void addLabels(QVBoxLayout* page, QWidget* parent)
{
    CardBox* card = section(page, QStringLiteral("Badges 徽标"), QString(), parent);
    QHBoxLayout* line = row(card->contentLayout(), 8);
    line->addWidget(new BadgeLabel(QStringLiteral("neutral"), BadgeTone::Neutral, std::nullopt, 10, card));
    line->addWidget(new BadgeLabel(QStringLiteral("accent"), BadgeTone::Accent, IconID::Target, 10, card));
    line->addWidget(new BadgeLabel(QStringLiteral("attention"), BadgeTone::Attention, IconID::Alert, 10, card));
    line->addWidget(new BadgeLabel(QStringLiteral("success"), BadgeTone::Success, IconID::Check, 10, card));
    line->addWidget(new BadgeLabel(QStringLiteral("danger"), BadgeTone::Danger, IconID::Lock, 10, card));
    // Same tone and size as the second badge, but with Chinese text and no icon, so the two
    // scripts can be compared in one row.
    line->addWidget(new BadgeLabel(QStringLiteral("严格模式"), BadgeTone::Accent, std::nullopt, 10, card));
    finishRow(line);
}

void addInputs(QVBoxLayout* page, QWidget* parent)
{
    CardBox* card =
        section(page, QStringLiteral("Inputs 输入"), QStringLiteral("chrome · wall · number · time"), parent);
    QHBoxLayout* first = row(card->contentLayout());
    auto* empty = new InputChrome(false, Metrics::controlHeight, card);
    empty->setPlaceholder(QStringLiteral("例如 youtube.com"));
    auto* filled = new InputChrome(false, Metrics::controlHeight, card);
    filled->setText(QStringLiteral("已输入的文字 & text"));
    filled->lineEdit()->setAccessibleName(QStringLiteral("文字"));
    auto* focused = new InputChrome(true, Metrics::controlHeight, card);
    focused->setText(QStringLiteral("*.reddit.com"));
    // A window can give keyboard focus to one widget at a time, yet three fields on this card are
    // to look focused at once. The state is therefore set on the chrome instead of calling
    // setFocus on its line edit.
    focused->setFocused(true);
    focused->lineEdit()->setAccessibleName(QStringLiteral("规则"));
    // Equal stretch factors divide the row among the three fields. There is no finishRow here,
    // because its stretch of 1 would claim a share of the same width.
    for (InputChrome* w : {empty, filled, focused})
        first->addWidget(w, 1);

    QHBoxLayout* second = row(card->contentLayout());
    auto* disabled = new InputChrome(false, Metrics::controlHeight, card);
    disabled->setPlaceholder(QStringLiteral("停用的输入框"));
    // The chrome and the line edit inside it have separate enabled states, so this sample sets
    // both.
    disabled->setChromeEnabled(false);
    disabled->lineEdit()->setEnabled(false);
    auto* disabledFocused = new InputChrome(false, Metrics::controlHeight, card);
    disabledFocused->setText(QStringLiteral("停用且聚焦"));
    // Disabled and focused are set together on this chrome, to show what it draws when both apply.
    disabledFocused->setChromeEnabled(false);
    disabledFocused->setFocused(true);
    disabledFocused->lineEdit()->setAccessibleName(QStringLiteral("停用且聚焦"));
    auto* mono = new InputChrome(true, Metrics::controlHeightSmall, card);
    mono->setPlaceholder(QStringLiteral("monospaced placeholder that is far too long to fit"));
    for (InputChrome* w : {disabled, disabledFocused, mono})
        second->addWidget(w, 1);

    QHBoxLayout* wall = row(card->contentLayout());
    auto* wallEmpty = InputChrome::wallInput(card);
    wallEmpty->setPlaceholder(QStringLiteral("说明解除原因（可选）"));
    auto* wallFocused = InputChrome::wallInput(card);
    wallFocused->setText(QStringLiteral("查资料"));
    wallFocused->setFocused(true);
    wallFocused->lineEdit()->setAccessibleName(QStringLiteral("解除原因"));
    for (InputChrome* w : {wallEmpty, wallFocused})
        wall->addWidget(w, 1);

    QHBoxLayout* third = row(card->contentLayout(), 16);
    third->addWidget(caption(QStringLiteral("NumberField"), card));
    auto* number = new NumberField(25, 1, 120, 60, QString(), card);
    number->lineEdit()->setAccessibleName(QStringLiteral("分钟"));
    auto* zero = new NumberField(0, 0, 99, 60, QStringLiteral("不限"), card);
    zero->lineEdit()->setAccessibleName(QStringLiteral("次数"));
    third->addWidget(number);
    third->addWidget(zero);
    // This comes on top of the row's own spacing of 16, so the second caption starts 36 after the
    // number field and the two groups read as separate.
    third->addSpacing(20);
    third->addWidget(caption(QStringLiteral("TimeField"), card));
    auto* time = new TimeField(QStringLiteral("09:30"), card);
    time->setFixedWidth(90);
    time->lineEdit()->setAccessibleName(QStringLiteral("开始时间"));
    third->addWidget(time);
    finishRow(third);
}

void addContainers(QVBoxLayout* page, QWidget* parent)
{
    CardBox* card = section(page, QStringLiteral("Containers 容器"), QStringLiteral("field · rows · preview"), parent);
    auto* field =
        new FieldBox(QStringLiteral("网站地址"),
                     QStringLiteral("支持通配符 *.example.com，关键词会匹配任何包含它的地址。"), std::nullopt, card);
    auto* input = new InputChrome(true, Metrics::controlHeight, field);
    input->setPlaceholder(QStringLiteral("example.com"));
    field->contentLayout()->addWidget(input);
    card->contentLayout()->addWidget(field);
    card->contentLayout()->addSpacing(12);
    // Same kind of box as the one above, with the danger role passed where that one leaves the
    // colour unset.
    auto* warned =
        new FieldBox(QStringLiteral("密码"), QStringLiteral("两次输入不一致"), PaletteColor(&Palette::danger), card);
    auto* secret = new InputChrome(false, Metrics::controlHeight, warned);
    // Password echo is a mode of the inner QLineEdit, so it is set there and not on the chrome.
    // The text set next then appears as mask characters in the picture.
    secret->lineEdit()->setEchoMode(QLineEdit::Password);
    secret->setText(QStringLiteral("secret"));
    secret->lineEdit()->setAccessibleName(QStringLiteral("密码"));
    warned->contentLayout()->addWidget(secret);
    card->contentLayout()->addWidget(warned);
    card->contentLayout()->addSpacing(12);

    // The flag asks for the row's separator line. The row after it passes false, as the last one
    // in the list.
    auto* list = new ListRow(true, card);
    list->contentLayout()->addWidget(new Icon(IconID::Blocklist, 16, 1.6, list));
    // The stretch of 1 gives the address the spare width, which pushes the badge and the delete
    // button to the right end of the row.
    list->contentLayout()->addWidget(
        new TextLabel(QStringLiteral("youtube.com"), Typo::mono(12.5), PaletteColor(&Palette::fg), list), 1);
    list->contentLayout()->addWidget(
        new BadgeLabel(QStringLiteral("domain"), BadgeTone::Neutral, std::nullopt, 10, list));
    auto* remove = new IconButton(IconID::Trash, 14, Metrics::iconButtonSmall, list);
    remove->setToolTip(QStringLiteral("删除规则"));
    list->contentLayout()->addWidget(remove);
    card->contentLayout()->addWidget(list);
    auto* last = new ListRow(false, card);
    last->contentLayout()->addWidget(
        new TextLabel(QStringLiteral("最后一行没有分隔线"), Typo::listTitle(), PaletteColor(&Palette::fg), last), 1);
    card->contentLayout()->addWidget(last);
    card->contentLayout()->addSpacing(12);

    auto* plain = new SettingsRow(QStringLiteral("开机启动"), QStringLiteral("登录后自动在后台运行"), true, card);
    plain->addTrailing(new ToggleSwitch(true, plain));
    card->contentLayout()->addWidget(plain);
    auto* clickable = new SettingsRow(
        QStringLiteral("社交媒体"),
        QStringLiteral("悬停时整行高亮，点击整行即可切换；这一行的说明文字很长，会换行显示，行高随之增加。"), true,
        card);
    clickable->setClickable(true);
    clickable->addTrailing(new Checkbox(Checkbox::State::Partial, clickable));
    card->contentLayout()->addWidget(clickable);
    // This helper is given no hoverLater list, so the row is hovered as soon as it has been added,
    // before the page gets its final size.
    hover(clickable);
    auto* segmentRow = new SettingsRow(QStringLiteral("主题"), std::nullopt, false, card);
    segmentRow->addTrailing(
        new SegmentedControl({{0, QStringLiteral("深色")}, {1, QStringLiteral("浅色")}}, 0, segmentRow));
    card->contentLayout()->addWidget(segmentRow);
    card->contentLayout()->addSpacing(12);

    card->contentLayout()->addWidget(
        new PreviewBox(QStringLiteral("每周一至周五 09:00 – 12:00 自动开始专注，期间屏蔽列表中的全部网站与应用。"),
                       std::nullopt, card));
    card->contentLayout()->addSpacing(8);
    card->contentLayout()->addWidget(
        new PreviewBox(QStringLiteral("ignored"), QStringLiteral("*.youtube.com, youtube.com"), card));
}

void addHeaderAndToast(QVBoxLayout* page, QWidget* parent)
{
    auto* header = new ViewHeader(ViewID::Stats, parent);
    // The trailing underscore is needed because export is a C++ keyword.
    auto* export_ = new TextButton(QStringLiteral("导出"), ButtonTone::Secondary, true, header);
    header->addTrailing(export_);
    // Inserted at index 0, so the header stands at the top of the page although this helper runs
    // after the other sections have been added.
    page->insertWidget(0, header);

    CardBox* card = section(page, QStringLiteral("Toast 提示"), QStringLiteral("flow layout below"), parent);
    QHBoxLayout* line = row(card->contentLayout());
    line->addWidget(new ToastView(QStringLiteral("已添加 3 条规则"), card));
    line->addWidget(new ToastView(QStringLiteral("导入失败：文件格式不正确 & 无法读取"), card));
    finishRow(line);
    auto* flow = new FlowLayout(nullptr, 8);
    const QStringList presets{
        QStringLiteral("15 分钟"), QStringLiteral("25 分钟"),     QStringLiteral("45 分钟"),
        QStringLiteral("60 分钟"), QStringLiteral("90 分钟"),     QStringLiteral("两小时 120 分钟"),
        QStringLiteral("自定义"),  QStringLiteral("Deep work"),   QStringLiteral("阅读"),
        QStringLiteral("写作"),    QStringLiteral("编程 Coding"), QStringLiteral("复习")};
    // Of the 12 presets, indices 0, 4 and 8 get a clock icon and index 1 is selected, so the
    // wrapped rows mix chips of different widths. The conversion to std::optional is required:
    // IconID and std::nullopt have no common type for the conditional operator.
    for (int i = 0; i < presets.size(); ++i)
        flow->addWidget(
            new Chip(presets.at(i), i % 4 == 0 ? std::optional<IconID>(IconID::Clock) : std::nullopt, i == 1, card));
    // A column narrower than the card, so the chips wrap; a vertical layout would size it for the card's
    // width, so its height is the flow's own for its width.
    auto* holder = new QWidget(card);
    holder->setObjectName(QStringLiteral("flowSample"));
    holder->setLayout(flow);
    // The flow is asked for its height at the same 420 that fixes the width. Change both numbers
    // together, or the rows will no longer match the holder's height.
    holder->setFixedSize(420, flow->heightForWidth(420));
    card->contentLayout()->addWidget(holder);
}

} // namespace

// The order of steps matters. The palette context goes on the root first, the sections then fill
// the column, the width is fixed and the height worked out from it, and the presses and hovers
// come last. The root is returned without being shown, so showing and deleting it are up to the
// caller.
QWidget* buildKitGallery(AppTheme theme)
{
    auto* root = new Page;
    root->setObjectName(QStringLiteral("gallery"));
    // The pointer is not kept here. Widgets reach the context through PaletteContext::of, as Page
    // and Swatch do when they paint.
    new PaletteContext(root, Palette::of(theme));
    auto* page = new QVBoxLayout(root);
    page->setContentsMargins(Metrics::mainGutter, Metrics::mainTop, Metrics::mainGutter, Metrics::mainBottom);
    page->setSpacing(0);
    QList<QWidget*> pressLater;
    QList<QWidget*> hoverLater;
    addPalette(page, root);
    addIcons(page, root);
    addButtons(page, root, pressLater);
    addSelection(page, root, hoverLater);
    addLabels(page, root);
    addInputs(page, root);
    addContainers(page, root);
    addHeaderAndToast(page, root);
    // Takes up any height left over, so the sections stay packed at the top instead of spreading
    // apart.
    page->addStretch(1);
    // Two gutters are added because the column's left and right margins take them away again,
    // which leaves narrowMax + 120 for the cards.
    root->setFixedWidth(Metrics::narrowMax + 2 * Metrics::mainGutter + 120);
    // Flows and long texts wrap, so the height can be known only once the width is fixed.
    // QWidget::heightForWidth returns -1 when the layout does not tie height to width, and the
    // size hint is used in that case.
    const int height = root->heightForWidth(root->width());
    root->resize(root->width(), height > 0 ? height : root->sizeHint().height());
    // A press without a release, so the buttons are still held down when the picture is taken. The
    // point is each button's own centre, in its own coordinates.
    for (QWidget* w : pressLater)
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    for (QWidget* w : hoverLater)
        hover(w);
    return root;
}

// Builds a page with a header and a list card, then puts a drawer or a dialog over it. The overlay
// functions take a callable that creates the content instead of a finished widget. Both callables
// capture nothing, so they do not depend on this function's locals, whenever they are run.
QWidget* buildModalScene(AppTheme theme, bool drawer)
{
    auto* root = new Page;
    root->setObjectName(drawer ? QStringLiteral("drawerScene") : QStringLiteral("dialogScene"));
    new PaletteContext(root, Palette::of(theme));
    root->resize(1000, 680);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(Metrics::mainGutter, Metrics::mainTop, Metrics::mainGutter, Metrics::mainBottom);
    column->addWidget(new ViewHeader(ViewID::Blocklist, root));
    auto* card = new CardBox(QStringLiteral("网站"), QStringLiteral("3 条"), 16, root);
    for (const char* host : {"youtube.com", "*.reddit.com", "bilibili"}) {
        auto* r = new ListRow(true, card);
        r->contentLayout()->addWidget(
            new TextLabel(QString::fromLatin1(host), Typo::mono(12.5), PaletteColor(&Palette::fg), r), 1);
        card->contentLayout()->addWidget(r);
    }
    column->addWidget(card);
    column->addStretch(1);
    // The overlay calls below take root and not this pointer. The cast to void near the end just
    // stops a warning about an unused variable.
    auto* host = new ModalHost(root);
    auto* presentation =
        drawer ? drawerOverlay(
                     root,
                     [] {
                         // The widgets in this callable are created without a parent, unlike those
                         // on the page behind. They get one when the layouts they are added to
                         // belong to a widget, and chrome itself is returned for the overlay to
                         // place.
                         auto* chrome =
                             new DrawerChrome(QStringLiteral("添加规则"), QStringLiteral("网站或应用，保存后立即生效"));
                         auto* field = new FieldBox(QStringLiteral("类型"));
                         field->contentLayout()->addWidget(new SegmentedControl(
                             {{0, QStringLiteral("网站")}, {1, QStringLiteral("应用")}}, 0, field));
                         chrome->contentLayout()->addWidget(field);
                         chrome->contentLayout()->addSpacing(16);
                         auto* address =
                             new FieldBox(QStringLiteral("地址"), QStringLiteral("例如 youtube.com 或 *.reddit.com"));
                         auto* input = new InputChrome(true);
                         input->setPlaceholder(QStringLiteral("example.com"));
                         address->contentLayout()->addWidget(input);
                         chrome->contentLayout()->addWidget(address);
                         chrome->contentLayout()->addSpacing(16);
                         chrome->contentLayout()->addWidget(new PreviewBox(QString(), QStringLiteral("youtube.com")));
                         chrome->footerLayout()->addWidget(new TextButton(QStringLiteral("取消"), ButtonTone::Ghost));
                         chrome->footerLayout()->addWidget(new TextButton(QStringLiteral("保存"), ButtonTone::Primary));
                         return chrome;
                     })
               : dialogOverlay(root, [] {
                     auto* dialog = new CardBox(QStringLiteral("例外"), QStringLiteral("youtube.com"), 20);
                     dialog->setFixedWidth(Metrics::dialogWidth);
                     dialog->contentLayout()->addWidget(
                         new PreviewBox(QStringLiteral("例外中的地址在专注期间仍可访问。")));
                     dialog->contentLayout()->addSpacing(14);
                     auto* buttons = new QHBoxLayout;
                     // The stretch comes before the button here, the reverse of finishRow, so the
                     // button ends up at the right edge of the dialog.
                     buttons->addStretch(1);
                     buttons->addWidget(new TextButton(QStringLiteral("关闭"), ButtonTone::Secondary, true));
                     dialog->contentLayout()->addLayout(buttons);
                     return dialog;
                 });
    // The scene is returned already presented, so the caller has only to show it and take the
    // picture.
    presentation->setPresented(true);
    (void)host;
    return root;
}

// Draws the same strip of controls once per control, with focus moved one Tab further each time,
// and stacks the pictures in one image. With 8 controls and a strip that keeps its 860 by 60, the
// sheet is 860 by 480. Unlike the builders above, it shows its scene itself and needs the window
// to become active.
QImage renderFocusSheet(AppTheme theme)
{
    // Lives on the stack, so the scene and the controls it has taken over through its layout are
    // destroyed on return. What leaves the function is the image alone.
    Page scene;
    new PaletteContext(&scene, Palette::of(theme));
    auto* line = new QHBoxLayout(&scene);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(14);
    auto* icon = new IconButton(IconID::Close);
    icon->setToolTip(QStringLiteral("关闭"));
    auto* input = new InputChrome;
    input->setPlaceholder(QStringLiteral("输入"));
    input->setFixedWidth(120);
    // The position in this list is the position in the strip. The loop at the end draws one
    // picture per entry, so the sheet grows with the list.
    const QList<QWidget*> controls{new TextButton(QStringLiteral("开始专注"), ButtonTone::Primary),
                                   new TextButton(QStringLiteral("取消"), ButtonTone::Ghost, true),
                                   new Chip(QStringLiteral("25 分钟"), std::nullopt, true),
                                   new ToggleSwitch(true),
                                   new Checkbox(Checkbox::State::On),
                                   icon,
                                   new SegmentedControl({{0, QStringLiteral("网站")}, {1, QStringLiteral("应用")}}, 0),
                                   input};
    for (QWidget* control : controls)
        line->addWidget(control, 0, Qt::AlignVCenter);
    line->addStretch(1);
    scene.resize(860, 60);
    scene.show();
    // Real keyboard focus is needed here, and Qt gives it to widgets in the active window, hence
    // the request and the wait. If activation fails, the sheet is still drawn and a warning is
    // logged.
    QApplication::setActiveWindow(&scene);
    if (!QTest::qWaitForWindowActive(&scene))
        qWarning("kit gallery: the focus-ring scene never became active; the rings may be missing");

    // Measured from the scene after it is shown and not taken from the 860 by 60 asked for, since
    // the layout may insist on a larger minimum size.
    QImage sheet(scene.size().width(), scene.size().height() * int(controls.size()), QImage::Format_ARGB32);
    sheet.fill(PaletteContext::of(&scene).bg);
    QPainter painter(&sheet);
    // Showing or activating the window may already have focused a control. Without clearing it,
    // the first Tab would move on to the second control and the rows would be one off.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        // On the first pass nothing has focus, so the key goes to the scene itself. After that it
        // goes to the focused widget, since Tab moves on from there.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &scene;
        QTest::keyClick(target, Qt::Key_Tab);
        // Row i starts at i times the strip's height, so with a height of 60 the third control's
        // picture lies at y = 120.
        painter.drawImage(0, int(i) * scene.height(), grabSettled(&scene));
    }
    return sheet;
}

} // namespace tolvane::test
