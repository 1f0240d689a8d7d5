#include "ui/kit/typo.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

namespace tolvane::Typo {
namespace {

// The CJK fonts installed by scripts/setup, in order of preference; Chinese glyphs come from them when the
// system font has none. Noto Sans CJK has a bold face, so semibold Chinese matches the Latin beside it;
// WenQuanYi (one face) stays for machines without it.
const QStringList cjkFallbacks{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
const QStringList cjkMonoFallbacks{QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Micro Hei Mono")};

qreal logicalDpi()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = app->primaryScreen())
            return screen->logicalDotsPerInchY();
    }
    return 96.0;
}

QFont sized(QFont font, qreal size, QFont::Weight weight, const QStringList& fallbacks)
{
    // Sizes are device-independent pixels, so text keeps its size against the pixel layout at any font DPI.
    font.setPointSizeF(size * 72.0 / logicalDpi());
    font.setWeight(weight);
    // The system names aliases such as "monospace"; a family list needs the real family in front.
    font.setFamilies(QStringList{QFontInfo(font).family()} + fallbacks);
    font.setKerning(true);
    return font;
}

} // namespace

QFont ui(qreal size, QFont::Weight weight)
{
    static const QFont base = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return sized(base, size, weight, cjkFallbacks);
}

QFont mono(qreal size, QFont::Weight weight)
{
    static const QFont base = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        return font;
    }();
    return sized(base, size, weight, cjkMonoFallbacks);
}

QFont withLetterSpacing(QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

#define TOLVANE_TYPO_FONT(name, builder, size, weight)                                                                 \
    const QFont& name()                                                                                                \
    {                                                                                                                  \
        static const QFont font = builder(size, weight);                                                               \
        return font;                                                                                                   \
    }

TOLVANE_TYPO_FONT(brandName, ui, 13, QFont::DemiBold)
TOLVANE_TYPO_FONT(brandSub, mono, 11.5, QFont::Normal)
TOLVANE_TYPO_FONT(navLabel, ui, 10, QFont::DemiBold)
TOLVANE_TYPO_FONT(navItem, ui, 12.5, QFont::Medium)
TOLVANE_TYPO_FONT(navItemActive, ui, 12.5, QFont::DemiBold)
TOLVANE_TYPO_FONT(viewTitle, ui, 18, QFont::DemiBold)
TOLVANE_TYPO_FONT(viewDesc, ui, 12.5, QFont::Normal)
TOLVANE_TYPO_FONT(eyebrow, ui, 10, QFont::DemiBold)
TOLVANE_TYPO_FONT(cardTitle, ui, 11, QFont::DemiBold)
TOLVANE_TYPO_FONT(hint, ui, 10.5, QFont::Medium)
TOLVANE_TYPO_FONT(button, ui, 12.5, QFont::DemiBold)
TOLVANE_TYPO_FONT(buttonSmall, ui, 12, QFont::DemiBold)
TOLVANE_TYPO_FONT(chip, ui, 12, QFont::DemiBold)
TOLVANE_TYPO_FONT(badge, ui, 10, QFont::DemiBold)
TOLVANE_TYPO_FONT(field, ui, 12.5, QFont::Normal)
TOLVANE_TYPO_FONT(fieldLabel, ui, 11, QFont::DemiBold)
TOLVANE_TYPO_FONT(listTitle, ui, 12.5, QFont::Medium)
TOLVANE_TYPO_FONT(listSub, ui, 11, QFont::Normal)
TOLVANE_TYPO_FONT(statusBar, mono, 11, QFont::Normal)
TOLVANE_TYPO_FONT(statusPill, mono, 12, QFont::Normal)
TOLVANE_TYPO_FONT(statValue, mono, 28, QFont::DemiBold)
TOLVANE_TYPO_FONT(statLabel, ui, 11, QFont::Normal)
TOLVANE_TYPO_FONT(ringTime, mono, 36, QFont::DemiBold)
TOLVANE_TYPO_FONT(ringCaption, ui, 11, QFont::Normal)
TOLVANE_TYPO_FONT(wallTitle, mono, 30, QFont::Bold)
TOLVANE_TYPO_FONT(wallSub, ui, 13, QFont::Normal)
TOLVANE_TYPO_FONT(wallSystem, mono, 10, QFont::DemiBold)
TOLVANE_TYPO_FONT(wallBadge, mono, 10, QFont::Bold)
TOLVANE_TYPO_FONT(wallTelemetryLabel, ui, 9, QFont::DemiBold)
TOLVANE_TYPO_FONT(wallTelemetryValue, mono, 13, QFont::Normal)
TOLVANE_TYPO_FONT(aboutBrand, ui, 15, QFont::Bold)
TOLVANE_TYPO_FONT(aboutVersion, mono, 12, QFont::Normal)
TOLVANE_TYPO_FONT(kbd, mono, 11, QFont::Normal)

#undef TOLVANE_TYPO_FONT

} // namespace tolvane::Typo
