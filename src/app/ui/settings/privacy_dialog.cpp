/*
 * Shows the privacy statement in a box under a title, with one button that runs the handler given
 * to the constructor. The widget does not hide or delete itself, so closing it is up to that
 * handler. Its background and border are painted here, beneath the child widgets.
 */
#include "ui/settings/privacy_dialog.h"

#include "ui/kit/decorations.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/preview_box.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

// Static, so the text can be had without building the dialog. It keeps plain newlines; the
// constructor converts its own copy.
QString PrivacyDialog::statement()
{
    return QStringLiteral("1. 澄·境 的所有数据（黑名单规则、专注记录、统计）仅保存在本地设备，不会上传任何服务器。\n\n"
                          "2. 「支付罚金」为界面模拟，不产生真实扣款。\n\n"
                          "3. 可随时在设置中关闭拦截声音与桌面通知。");
}

PrivacyDialog::PrivacyDialog(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("privacyDialog"));
    setWindowTitle(QStringLiteral("隐私协议"));
    setFixedWidth(Metrics::dialogWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* title = new TextLabel(QStringLiteral("隐私协议"), Typo::cardTitle(), PaletteColor(&Palette::fg2), this);
    title->setContentsMargins(0, 0, 0, 8);
    column->addWidget(title);
    // The note box lays its text out as one paragraph; line separators keep the statement's breaks.
    QString shown = statement();
    // Each newline is replaced singly, so the "\n\n" between two points becomes two separators and
    // the blank line stays.
    shown.replace(u'\n', QChar::LineSeparator);
    auto* text = new PreviewBox(shown, std::nullopt, this);
    text->setObjectName(QStringLiteral("privacyStatement"));
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    auto* close = new TextButton(QStringLiteral("我知道了"), ButtonTone::Primary, true, this);
    close->setObjectName(QStringLiteral("privacyClose"));
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The handler is moved into the lambda and lives as long as the connection. An empty one is
    // allowed: the button then does nothing.
    connect(close, &TextButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
}

void PrivacyDialog::paintEvent(QPaintEvent*)
{
    // The palette is looked up at every paint, so the box takes the colours in force at that
    // moment.
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    Decorations::paintBox(painter, rect(), palette.surface, palette.border, Metrics::radiusSm);
}

} // namespace tolvane
