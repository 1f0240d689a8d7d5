/*
 * Places the kit's container widgets on a themed stage, or builds them bare, and checks their
 * geometry, their text and the colour of single pixels. A test that reads final positions first
 * lets the pending layout run with settle; one that needs only size hints, text or height for a
 * width can do without a stage. Expected colours are hex strings that belong to the theme of the
 * stage, so a stage moved to another theme needs other strings. Points are in the widget's own
 * coordinates, so the last pixel row of a widget 45 high is y = 44.
 */
#include "support/qt_printers.h"
#include "ui/kit/card_box.h"
#include "ui/kit/field_box.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/list_row.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"
#include "ui/kit/view_header.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

using test::hexName;

// The fixed size keeps a layout from stretching or shrinking the block, so the offsets measured
// around it come from the container alone. It has no parent: the caller has to put it into a
// layout, which then hands it to the container.
QWidget* block(int w, int h)
{
    auto* b = new QWidget;
    b->setFixedSize(w, h);
    return b;
}

// The header takes no room until a title is set: the content starts at the padding of 16, then
// moves down by the title's height and a gap of 12.
TEST(CardBox, ShowsAHeaderOnlyWithATitle)
{
    test::Stage stage(AppTheme::Light, QSize(500, 300));
    auto* card = stage.put(new CardBox(std::nullopt, QStringLiteral("提示")), QPoint(10, 10), QSize(400, 100));
    QWidget* content = block(50, 20);
    card->contentLayout()->addWidget(content);
    test::settle(&stage);
    EXPECT_FALSE(card->titleLabel()->isVisible());
    EXPECT_EQ(content->mapTo(card, QPoint(0, 0)), QPoint(16, 16));
    // Only letters with a case change in the upper-cased title, so the Chinese part comes through
    // as it was given.
    card->setTitle(QStringLiteral("Focus 专注"));
    test::settle(&stage);
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("FOCUS 专注"));
    // The hint was given at construction, when there was no title, and must still be there once
    // the header shows.
    EXPECT_TRUE(card->hintLabel()->isVisible());
    EXPECT_EQ(content->mapTo(card, QPoint(0, 0)).y(), 16 + card->titleLabel()->height() + 12);
    EXPECT_EQ(hexName(card->titleLabel()->currentColor()), QStringLiteral("#6b7280"));
}

TEST(CardBox, IsASurfaceWithABorderAndTakesItsPadding)
{
    test::Stage stage(AppTheme::Dark, QSize(500, 300));
    // The third argument is the padding; at 0 the content starts in the card's very corner.
    auto* card = stage.put(new CardBox(std::nullopt, std::nullopt, 0), QPoint(10, 10), QSize(400, 100));
    QWidget* content = block(50, 20);
    card->contentLayout()->addWidget(content);
    test::settle(&stage);
    EXPECT_EQ(content->mapTo(card, QPoint(0, 0)), QPoint(0, 0));
    // The block covers only x 0 to 49 and y 0 to 19. x = 200 is therefore clear of it, with the
    // border in row 0 and the plain surface at y = 60.
    EXPECT_EQ(hexName(stage.colorAt(card, {200, 0})), QStringLiteral("#374151"));
    EXPECT_EQ(hexName(stage.colorAt(card, {200, 60})), QStringLiteral("#1f2937"));
    EXPECT_EQ(card->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// A row that wraps at the card's width (a flow of chips) gets the height of its rows, and what follows it
// stands below the last row, also in a card stretched taller than its content.
TEST(CardBox, GivesAWrappingRowTheHeightOfItsRows)
{
    test::Stage stage(AppTheme::Light, QSize(500, 400));
    // A width of 232 less 16 on each side leaves 200 for the chips. The height of 300 is far more
    // than the content needs, so a row that took a share of the spare height would fail the test.
    auto* card = stage.put(new CardBox, QPoint(10, 10), QSize(232, 300));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    for (int i = 0; i < 3; ++i)
        flow->addWidget(block(90, 28));
    QWidget* after = block(50, 20);
    card->contentLayout()->addWidget(chips);
    card->contentLayout()->addWidget(after);
    test::settle(&stage);
    EXPECT_EQ(chips->height(), 28 + 8 + 28); // 90 + 8 + 90 fill the 200 inside; the third wraps
    // The third chip would end at 90 + 8 + 90 + 8 + 90 = 286, beyond 200, so it starts a second
    // row at y = 28 + 8.
    EXPECT_EQ(flow->itemAt(2)->geometry().topLeft(), QPoint(0, 36));
    // The content layout adds no gap of its own: the block follows directly on the 64 of the two
    // rows.
    EXPECT_EQ(after->mapTo(card, QPoint(0, 0)), QPoint(16, 16 + 64));
}

TEST(FieldBox, HasAHintLineOnlyWhenGivenInItsOwnColour)
{
    test::Stage stage(AppTheme::Light, QSize(500, 300));
    auto* field = stage.put(new FieldBox(QStringLiteral("网站地址")), QPoint(10, 10), QSize(300, 100));
    field->contentLayout()->addWidget(block(100, 34));
    test::settle(&stage);
    EXPECT_FALSE(field->hintLabel()->isVisible());
    // A hidden hint takes neither a line nor a gap: the hint is the label, 6 between, and the 34
    // of the block.
    EXPECT_EQ(field->sizeHint().height(), field->label()->sizeHint().height() + 6 + 34);
    field->setHint(QStringLiteral("两次输入不一致"));
    // The colour is named by a member of Palette, not by a value, and it applies to the hint only;
    // the label below keeps its own.
    field->setHintColor(PaletteColor(&Palette::danger));
    EXPECT_TRUE(field->hintLabel()->isVisible());
    EXPECT_EQ(hexName(field->hintLabel()->currentColor()), QStringLiteral("#ff6b6b"));
    EXPECT_EQ(hexName(field->label()->currentColor()), QStringLiteral("#9ca3af"));
    EXPECT_EQ(field->label()->text(), QStringLiteral("网站地址"));
}

TEST(FieldBox, ALongHintWrapsAndGrowsTheField)
{
    FieldBox field(QStringLiteral("说明"),
                   QStringLiteral("这是一条很长的说明文字，会在较窄的宽度里换成好几行显示，而不是被截断。"));
    // The layout can be asked for a height without showing the field. The two widths are compared
    // with each other because the heights themselves depend on the font.
    const int narrow = field.layout()->totalHeightForWidth(120);
    const int wide = field.layout()->totalHeightForWidth(800);
    EXPECT_GT(narrow, wide);
}

TEST(ListRow, IsAtLeast44HighWithARuleUnlessTold)
{
    test::Stage stage(AppTheme::Light, QSize(500, 300));
    auto* row = stage.put(new ListRow(true), QPoint(0, 10), QSize(400, 45));
    row->contentLayout()->addWidget(block(20, 10));
    // The rule adds one to the least height of 44 and is drawn in the added bottom row, y = 44.
    EXPECT_EQ(row->minimumHeight(), 45);
    EXPECT_EQ(hexName(stage.colorAt(row, {200, 44})), QStringLiteral("#e8eaed"));
    row->setShowsBorder(false);
    EXPECT_EQ(row->minimumHeight(), 44);
    // Row 43 is the last of a row 44 high; without the rule it shows the page colour.
    EXPECT_EQ(hexName(stage.colorAt(row, {200, 43})), QStringLiteral("#f9fafb"));
    // This row never gets a parent, so the test deletes it itself. Its content of 60 exceeds 44
    // and sets the height exactly, with nothing added above or below.
    auto* tall = new ListRow(false);
    tall->contentLayout()->addWidget(block(20, 60));
    EXPECT_EQ(tall->sizeHint().height(), 60);
    delete tall;
}

TEST(SettingsRow, AClickableRowHighlightsUnderThePointerAndReportsClicks)
{
    test::Stage stage(AppTheme::Light, QSize(500, 300));
    auto* row = stage.put(new SettingsRow(QStringLiteral("社交媒体"), QStringLiteral("微博、抖音")), QPoint(0, 10),
                          QSize(400, 49));
    auto* toggle = new ToggleSwitch(false);
    row->addTrailing(toggle);
    row->setClickable(true);
    QSignalSpy clicked(row, &SettingsRow::clicked);
    test::hover(row);
    EXPECT_EQ(hexName(stage.colorAt(row, {200, 20})), QStringLiteral("#f3f4f6"));
    // The rule stays borderSoft under the hover background and spans the padding.
    EXPECT_EQ(hexName(stage.colorAt(row, {1, 48})), QStringLiteral("#e8eaed"));
    // The point lies between the title and the trailing toggle, so the row itself gets the click.
    test::click(row, QPoint(200, 20));
    EXPECT_EQ(clicked.size(), 1);
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    test::click(toggle);
    EXPECT_EQ(asked.size(), 1);
    // The toggle keeps its click to itself: the count stays at 1 from the click on the row before.
    EXPECT_EQ(clicked.size(), 1);
    // A clickable row insets its content by 4 on each side seen here; an inert row starts at 0.
    EXPECT_EQ(row->titleLabel()->mapTo(row, QPoint(0, 0)).x(), 4);
    // The toggle was built without a name, so the row passes on its own title for screen readers.
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("社交媒体"));
}

TEST(SettingsRow, AnInertRowHasNoPaddingNoHoverAndIgnoresClicks)
{
    test::Stage stage(AppTheme::Light, QSize(500, 300));
    auto* row = stage.put(new SettingsRow(QStringLiteral("主题")), QPoint(0, 10), QSize(400, 49));
    QSignalSpy clicked(row, &SettingsRow::clicked);
    // The pointer is over the row, yet the pixel read next must still have the page colour.
    test::hover(row);
    EXPECT_EQ(hexName(stage.colorAt(row, {200, 20})), QStringLiteral("#f9fafb"));
    test::click(row, QPoint(200, 20));
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(row->titleLabel()->mapTo(row, QPoint(0, 0)).x(), 0);
    EXPECT_FALSE(row->subtitleLabel()->isVisible());
    EXPECT_EQ(row->minimumHeight(), 49);
}

TEST(SettingsRow, ALongSubtitleWrapsAndMakesTheRowTaller)
{
    SettingsRow row(
        QStringLiteral("开机启动"),
        QStringLiteral("登录后自动在后台运行，并在到达日程时间时开始专注；这一行的说明文字足够长，一定会换行。"));
    // 49 is the least height of a settings row, so anything above it comes from the wrapped
    // subtitle.
    EXPECT_GT(row.layout()->totalHeightForWidth(200), 49);
}

TEST(PreviewBox, TheMatchPreviewReplacesTheText)
{
    PreviewBox box(QStringLiteral("忽略"), QStringLiteral("*.youtube.com"));
    EXPECT_EQ(box.shownText(), QStringLiteral("匹配预览：*.youtube.com"));
    // An empty tail is not the same as no tail: the prefix stays with nothing after it, and only
    // nullopt brings back the text given at construction.
    box.setMonospacedTail(QString());
    EXPECT_EQ(box.shownText(), QStringLiteral("匹配预览："));
    box.setMonospacedTail(std::nullopt);
    EXPECT_EQ(box.shownText(), QStringLiteral("忽略"));
    box.setText(QStringLiteral("这是一段很长的预览文字，在窄的盒子里会换行，盒子随之变高，上下各留十点的边距。"));
    EXPECT_GT(box.heightForWidth(140), box.heightForWidth(900));
    // One line (its height from the face that draws the Chinese text) and 10 above and below.
    QTextLayout line(box.shownText(), Typo::ui(11.5));
    // QTextLayout makes lines only between beginLayout and endLayout, and a line has its height
    // only once setLineWidth has filled it. The width is the 900 asked of the box below.
    line.beginLayout();
    QTextLine only = line.createLine();
    only.setLineWidth(900);
    const qreal lineHeight = only.height();
    line.endLayout();
    EXPECT_NEAR(box.heightForWidth(900) - lineHeight, 20, 3);
}

TEST(PreviewBox, IsMutedTextOnTheBackgroundWithABorder)
{
    test::Stage stage(AppTheme::Dark, QSize(500, 200));
    auto* box = stage.put(new PreviewBox(QStringLiteral("说明")), QPoint(10, 10), QSize(300, 40));
    // Both points avoid the short text: the middle of the top edge, and a spot 10 from the right
    // end.
    EXPECT_EQ(hexName(stage.colorAt(box, {150, 0})), QStringLiteral("#374151"));
    EXPECT_EQ(hexName(stage.colorAt(box, {290, 20})), QStringLiteral("#111827"));
}

TEST(ViewHeader, ShowsTheScreensCaptionTitleAndDescription)
{
    ViewHeader header(ViewID::Stats);
    EXPECT_EQ(header.eyebrowLabel()->text(), QStringLiteral("TELEMETRY"));
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("统计"));
    EXPECT_EQ(header.descLabel()->text(), QStringLiteral("拦截次数与专注时长趋势 · 示例数据"));
    // With no stage around it the header uses the dark theme's accent.
    EXPECT_EQ(hexName(header.eyebrowLabel()->currentColor()), QStringLiteral("#66b3ff"));
    header.setView(ViewID::Focus);
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("专注"));
}

TEST(ViewHeader, TrailingControlsSitOnTheBottomLine)
{
    test::Stage stage(AppTheme::Light, QSize(700, 200));
    auto* header = stage.put(new ViewHeader(ViewID::Stats), QPoint(0, 0), QSize(680, 100));
    auto* button = block(60, 28);
    header->addTrailing(button);
    // The height is taken after the trailing control is added, so the header has no spare height
    // that could shift the bottom line.
    header->resize(680, header->sizeHint().height());
    test::settle(&stage);
    const int descBottom = header->descLabel()->geometry().bottom();
    EXPECT_EQ(button->geometry().bottom(), descBottom);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 before comparing
    // with the 18 left below.
    EXPECT_EQ(header->height() - descBottom - 1, 18);
}

TEST(ToastView, GrowsWithItsTextThenWraps)
{
    ToastView shortToast(QStringLiteral("已保存"));
    ToastView longToast(
        QStringLiteral("已保存，这是一条很长很长的提示消息，长到需要换行才能完整地显示在窗口底部的气泡里面为止"));
    EXPECT_LT(shortToast.bubbleRect().width(), longToast.bubbleRect().width());
    EXPECT_LE(longToast.bubbleRect().width(), 520 + 32);
    EXPECT_GT(longToast.bubbleRect().height(), shortToast.bubbleRect().height());
    // Mouse events pass through the toast to whatever lies under it.
    EXPECT_TRUE(shortToast.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The shadow lies 24 points below the bubble (blur 36): none shows above it, it reaches well below it,
// and the widget leaves it room to fade out.
// The shadow lies below the bubble and fades out on every side inside the widget, within the 18 points the
// window leaves below the bubble, so no edge cuts it off.
TEST(ToastView, TheShadowFallsBelowTheBubbleAndFadesOutOnEverySide)
{
    QWidget root;
    new PaletteContext(&root, Palette::of(AppTheme::Dark)); // the darker shadow, easier to measure
    auto* toast = new ToastView(QStringLiteral("已保存"), &root);
    QImage image(toast->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; cleared, the alpha read later comes from the toast
    // alone.
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background, which would otherwise cover the
    // transparent image.
    toast->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRect bubble = toast->bubbleRect();
    const int x = bubble.center().x();
    const int y = bubble.center().y();
    const auto alphaAt = [&](int px, int py) { return qAlpha(image.pixel(px, py)); };
    EXPECT_GT(alphaAt(x, bubble.bottom() + 4), 8);
    EXPECT_GT(alphaAt(x, bubble.bottom() + 4), alphaAt(x, bubble.top() - 4)); // more below than above
    EXPECT_LE(alphaAt(x, 0), 1);
    EXPECT_LE(alphaAt(x, image.height() - 1), 1);
    EXPECT_LE(alphaAt(0, y), 1);
    EXPECT_LE(alphaAt(image.width() - 1, y), 1);
    EXPECT_LE(image.height() - 1 - bubble.bottom(), 18);
}

TEST(TextLabel, ShowsUserTextAsPlainText)
{
    // Under Qt's automatic format detection this text would be taken for markup and shown in bold.
    TextLabel label(QStringLiteral("<b>a & b</b>"), Typo::listTitle());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>a & b</b>"));
}

} // namespace
} // namespace tolvane
